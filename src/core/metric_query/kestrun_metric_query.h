#pragma once
// The one road by which dashboards, explorers, the agent and the REST API read metrics: metric keys and a
// range go to every data domain at once and come back as domain-prefixed flat rows, which are expanded,
// filtered, joined with tags, merged per day, rolled up, ordered and limited; custom metrics are evaluated
// over them. Equal queries are answered from the metric query cache.
//
// Synchronous and thread-safe: UI callers run it on the worker pool, the REST API on its handler threads.
// The domain queries of one call all start before any is awaited; the calling thread takes part in them.
//
// Keys: "training.distance", "sleep.sleep_score", "wellness.readiness_score", "activity.hr_samples";
// "custom." names a custom metric; a key containing "custom" anywhere is treated as a custom variable; a key
// of three parts ("garmin.training.hr_average") has the domain "garmin", which no source answers. Rows carry
// date-times as ISO texts; with date combining (the default) one row per calendar day, "date" at its local
// midnight.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/common/date_time_range.h"
#include "core/data/duckdb/sample_store_keys.h"
#include "core/kernel/json.h"
#include "core/metric_query/metric_query_options.h"

namespace kestrun {

struct MetricQueryServices;

// Through the services registered in the container. Errors of a domain query, of a tag read or of a custom
// metric expression reach the caller; nothing is cached then.
std::vector<Json> kestrunMetricQuery(const std::vector<std::string>& variables, const DateTimeRange& range,
                                     const MetricQueryOptions& options = {});
// The same with explicitly given services.
std::vector<Json> kestrunMetricQueryWith(const MetricQueryServices& services, const std::vector<std::string>& variables,
                                         const DateTimeRange& range, const MetricQueryOptions& options = {});

// The query as a value, for callers that take it as a parameter (`KestrunMetricQueryFn q = kestrunMetricQuery;`).
using KestrunMetricQueryFn = std::function<std::vector<Json>(const std::vector<std::string>&, const DateTimeRange&,
                                                             const MetricQueryOptions&)>;

// The text values of every filter on exactly "integration" with comparison "=", in first-seen order.
std::vector<std::string> extractIntegrationsFromFilters(const std::optional<std::vector<KestrunFilter>>& filters);
// The first text value of the first "=" filter on "type" or "training.type" that has one.
std::optional<std::string> extractSportTypeFromFilters(const std::optional<std::vector<KestrunFilter>>& filters);

// The activity sample columns the variables need.
std::set<ActivitySampleColumn> requiredSampleColumnsForActivityQuery(const std::vector<std::string>& variables);

}  // namespace kestrun
