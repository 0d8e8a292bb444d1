#include "core/features/home/import/dashboard_json_import.h"

#include <nlohmann/json.hpp>

#include "core/common/json_fields.h"
#include "core/common/text.h"
#include "core/kernel/errors.h"

namespace kestrun {

DashboardImportResult parseDashboardJson(const std::string& input) {
  std::string_view text(input);
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const std::string body = trimmed(text);
  if (body.empty()) throw FormatError("Please enter JSON data");
  Json decoded;
  try {
    // String values are trimmed as they are read; keys arrive as key events and stay untouched.
    decoded = Json::parse(body, [](int, Json::parse_event_t event, Json& parsed) {
      if (event == Json::parse_event_t::value && parsed.is_string()) parsed = trimmed(parsed.get_ref<const std::string&>());
      return true;
    });
  } catch (const nlohmann::json::parse_error& e) {
    throw FormatError(e.what());
  }
  if (!decoded.is_object()) throw FormatError("Invalid dashboard format");
  DashboardImportResult result;
  for (auto it = decoded.cbegin(); it != decoded.cend(); ++it) {
    if (!it->is_array()) continue;
    std::vector<KestrunWidgetSpecV2> widgets;
    widgets.reserve(it->size());
    for (const auto& element : *it) {
      if (!element.is_object()) throw FormatError("Invalid widget payload");
      const Json* version = json_fields::present(element, "version");
      if (!version || !version->is_number() || version->get<double>() != 2.0)
        throw FormatError("Unsupported widget schema version. Expected KestrunWidgetSpecV2 with version: 2.");
      widgets.push_back(KestrunWidgetSpecV2::fromMap(element));
    }
    result.set(it.key(), std::move(widgets));
  }
  return result;
}

}  // namespace kestrun
