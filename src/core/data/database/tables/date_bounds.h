#pragma once
// Bound values of date-time range reads: the stored whole seconds of each end, both ends included.
#include "core/data/database/sqlite/sql_value.h"

namespace kestrun::date_bounds {

inline constexpr int64_t kSecondsPerDay = 86400;

// From `start` to `end`.
inline sql::Args between(const DateTime& start, const DateTime& end) { return {sql::toSql(start), sql::toSql(end)}; }
// From `start` to `end` plus 86,400 seconds: the reads that also take what ends on the day after `end`.
inline sql::Args fromStartToEndPlusDay(const DateTime& start, const DateTime& end) {
  return {sql::toSql(start), sql::dateTimeToSql(end) + kSecondsPerDay};
}

}  // namespace kestrun::date_bounds
