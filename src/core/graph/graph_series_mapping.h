#pragma once
// A chart in a widget specification is stored in two halves joined by a key: query metrics (what to fetch)
// and chart series (how to draw). Charts and editors work on KestrunVariable, which holds both; these pure
// conversions go between the two forms and pick the series a query must fetch.
#include <string>
#include <unordered_map>
#include <vector>

#include "core/widget_spec/chart_presentation.h"
#include "core/widget_spec/kestrun_variable.h"
#include "core/widget_spec/widget_data.h"

namespace kestrun {

using QueryMetricsByKey = std::unordered_map<std::string, QueryMetric>;

// A series without a query metric of its key gets an empty metric and name, `sum`, no filters, no range.
// A series that shows labels while its label mode is `off` gets `all`.
KestrunVariable kestrunVariableFromChartSeries(const QueryMetricsByKey& queryMetricsByKey, const ChartSeries& series);
// A child series: a `line` with the child switches' defaults, whatever the child was before.
KestrunVariable kestrunChildVariableFromPresentation(const ChartSeriesChild& child,
                                                     const QueryMetricsByKey& queryMetricsByKey);

// The series to query: children of composite series in their place, the first series of each key only.
std::vector<KestrunVariable> queryVariablesFromKestrunVariables(const std::vector<KestrunVariable>& variables);
// The data section's metrics for the same series; an empty name is written as the metric.
std::vector<QueryMetric> queryMetricsFromKestrunVariables(const std::vector<KestrunVariable>& variables);
// The presentation section: one series per variable, in order, repeats kept.
std::vector<ChartSeries> chartSeriesFromKestrunVariables(const std::vector<KestrunVariable>& variables);

}  // namespace kestrun
