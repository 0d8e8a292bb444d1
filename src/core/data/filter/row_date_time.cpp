#include "core/data/filter/row_date_time.h"

#include <nlohmann/json.hpp>

namespace kestrun {

namespace {
constexpr const char* kMarker = "$dateTime";
}

Json rowDateTime(const DateTime& t) {
  Json j = Json::object();
  j[kMarker] = t.microsecondsSinceEpoch();
  j["isUtc"] = t.isUtc();
  return j;
}

std::optional<DateTime> rowDateTimeValue(const Json& value) {
  if (!value.is_object() || value.size() != 2) return std::nullopt;
  auto us = value.find(kMarker);
  auto utc = value.find("isUtc");
  if (us == value.end() || utc == value.end() || !us->is_number_integer() || !utc->is_boolean()) return std::nullopt;
  return DateTime::fromMicrosecondsSinceEpoch(us->get<int64_t>(), utc->get<bool>());
}

}  // namespace kestrun
