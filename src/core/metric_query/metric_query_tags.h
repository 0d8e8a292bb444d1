#pragma once
// Joining metric query rows with the tags of their sessions and days.
#include <optional>
#include <string>
#include <vector>

#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {

class AbstractTagRepository;

// The text form of "id", else of the first non-null key ending in ".training.id".
std::optional<std::string> metricRowSessionId(const Json& row);
// Local midnight of the first date found: keys ending in ".sleep.day" or ".activity.day" first, then keys
// whose lower-case form contains "day" or ends with "date" (ISO text, or epoch milliseconds).
std::optional<DateTime> metricRowDate(const Json& row);

// Adds "tags" (names) and "_tagObjects" (one map per tag) to every row with tags: its session's tags, then
// the day tags spanning its date that are not among them already. Rows without tags stay as they are.
// Without a repository the rows come back unchanged; a failing tag read reaches the caller.
std::vector<Json> enrichMetricRowsWithTags(std::vector<Json> rows, AbstractTagRepository* tags);

}  // namespace kestrun
