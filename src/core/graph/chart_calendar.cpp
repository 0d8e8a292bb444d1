#include "core/graph/chart_calendar.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "core/data/filter/row_date_time.h"

namespace kestrun::chart_calendar {
namespace {
// Beyond about three million years from 1970 no calendar date is meant (and microseconds would overflow).
constexpr int64_t kMaxEpochMillis = 100'000'000'000'000'000;
}  // namespace

std::optional<DateTime> dateTimeOfXValue(const Json& value) {
  if (value.is_string()) return rowDateTimeValue(value);
  if (value.is_number_unsigned()) {
    const auto ms = value.get<uint64_t>();
    if (ms > static_cast<uint64_t>(kMaxEpochMillis)) return std::nullopt;
    return DateTime::fromMillisecondsSinceEpoch(static_cast<int64_t>(ms));
  }
  if (value.is_number_integer()) {
    const auto ms = value.get<int64_t>();
    if (ms > kMaxEpochMillis || ms < -kMaxEpochMillis) return std::nullopt;
    return DateTime::fromMillisecondsSinceEpoch(ms);
  }
  if (value.is_number_float()) {
    const double ms = std::trunc(value.get<double>());
    if (!std::isfinite(ms) || std::fabs(ms) > static_cast<double>(kMaxEpochMillis)) return std::nullopt;
    return DateTime::fromMillisecondsSinceEpoch(static_cast<int64_t>(ms));
  }
  return std::nullopt;
}

}  // namespace kestrun::chart_calendar
