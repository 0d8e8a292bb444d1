#pragma once
// Row transforms of the metric query's post-processing: time-bucket roll-ups and the expansion of per-sample
// lists into rows. Pure functions of their rows (they only log), so they can run on any thread.
#include <vector>

#include "core/kernel/json.h"
#include "core/metric_query/kestrun_variable_string.h"

namespace kestrun {

// Aggregates rows into buckets of `timeframe` by each row's date-time (getSuitableDateTimeFromDataPoint):
// buckets keep the order in which they first appear, each becomes a copy of its first row with every key but
// "date" and "domainType" combined over the bucket's numbers (count: the bucket's row count) and "date" set
// to the bucket start as a local date-time. Rows without a date-time are skipped with a warning. Empty input,
// a single row and timeframe record come back unchanged, except that a single row rolled up with count
// counts 1 under its keys (its date stays as it is). Throws FormatError when "time", "week", "month" or
// "date" holds text that is no date-time.
std::vector<Json> applyRollup(std::vector<Json> rows, RollupType type, RollupTimeframe timeframe);

// Every list of sample maps under a key ending in "_samples" becomes rows of its own (each sample with
// "domainType" "activity"), placed before their row, which loses every "_samples" key.
std::vector<Json> expandSampleResponse(const std::vector<Json>& rows);

}  // namespace kestrun
