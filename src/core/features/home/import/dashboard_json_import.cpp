#include "core/features/home/import/dashboard_json_import.h"

#include <nlohmann/json.hpp>

#include "core/common/json_fields.h"
#include "core/common/text.h"
#include "core/kernel/errors.h"

namespace kestrun {

DashboardImportResult parseDashboardJson(const std::string& input) {
  const std::string body = json_fields::jsonInputText(input);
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
      if (!isWidgetSpecVersion2(element)) throw FormatError(kUnsupportedWidgetSchemaVersion);
      widgets.push_back(KestrunWidgetSpecV2::fromMap(element));
    }
    result.set(it.key(), std::move(widgets));
  }
  return result;
}

}  // namespace kestrun
