#pragma once
// Reads activity days back, grouped by the calendar date of the stored wall-clock times.
#include <map>
#include <string>
#include <vector>

#include "core/data/duckdb/activity/activity_samples.h"

namespace kestrun {

class AbstractDuckDbService;

// Local midnight of each day with a row -> its values in row order (within a row: met, activity_class,
// steps, zone_index, zone_duration, hr), for start <= time < end of one source. Empty without a store or on
// a failed query (logged); a failure to get the connection reaches the caller.
std::map<DateTime, std::vector<ActivityRangeEntry>> getActivitySamplesForRange(const DateTime& start,
                                                                                const DateTime& end,
                                                                                const std::string& source);

// Every requested day (local midnight) -> its series, empty when the store has none. Throws StateError
// "DuckDB is not initialized" without a store.
std::map<DateTime, ActivitySamplesData> getMultipleActivitySamplesFromDuckDB(AbstractDuckDbService& service,
                                                                             const std::vector<DateTime>& days,
                                                                             const std::string& source);

}  // namespace kestrun
