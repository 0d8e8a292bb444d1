#pragma once
// The assistant's "metric_query" tool: any catalogue metrics over one date range through the metric query
// engine, optionally filtered, ordered, limited and rolled up; the rows come back trimmed to the date-time
// fields, the asked metrics and "id", "source", "type". Every failure is thrown (argument errors carry the
// message the model reads).
#include "core/kernel/clock.h"
#include "core/kernel/json.h"
#include "core/metric_query/kestrun_metric_query.h"

namespace kestrun::agent {

// A JSON list of row maps.
Json metricQueryToolWith(const KestrunMetricQueryFn& query, const Clock& clock, const Json& arguments);
Json metricQueryTool(const Json& arguments);

}  // namespace kestrun::agent
