#include "core/data/filter/row_date_time.h"

#include <cctype>
#include <nlohmann/json.hpp>

namespace kestrun {

Json rowDateTime(const DateTime& t) { return Json(t.toIso8601String()); }

std::optional<DateTime> rowDateTimeValue(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  auto digit = [&](size_t i) { return std::isdigit(static_cast<unsigned char>(text[i])) != 0; };
  if (text.size() < 10 || !digit(0) || !digit(1) || !digit(2) || !digit(3) || text[4] != '-' || !digit(5) ||
      !digit(6) || text[7] != '-' || !digit(8) || !digit(9))
    return std::nullopt;
  return DateTime::tryParse(text);
}

}  // namespace kestrun
