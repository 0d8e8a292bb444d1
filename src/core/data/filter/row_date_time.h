#pragma once
// Date-time values inside row maps. JSON has no date-time kind, so rows carry a date-time as its
// ISO-8601 text ("2024-03-05T07:30:00.000", "Z" for UTC); filters and sorts read such texts as date-times.
#include <optional>

#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {

Json rowDateTime(const DateTime& t);
// The date-time a row value holds (a text beginning "yyyy-mm-dd" that parses), or nothing.
std::optional<DateTime> rowDateTimeValue(const Json& value);

}  // namespace kestrun
