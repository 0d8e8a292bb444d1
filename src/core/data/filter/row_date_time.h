#pragma once
// Date-time values inside row maps. JSON has no date-time kind, so a row carries one as the object
// {"$dateTime": microseconds since the epoch, "isUtc": flag}; filters and sorts recognise that form.
#include <optional>

#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {

Json rowDateTime(const DateTime& t);
// The date-time a row value holds, or nothing when it holds another kind.
std::optional<DateTime> rowDateTimeValue(const Json& value);

}  // namespace kestrun
