#pragma once
// The post-processing stages of a metric query. Each stage is a plain function of one input record, so that
// computeWithFallback can run it on a worker of the pool: stage A expands sample lists and applies the
// regular filters, stage C merges rows per calendar day, rolls them up and sorts them; the no-tags path runs
// both at once. Tag joining sits between A and C (metric_query_tags.h).
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/kernel/json.h"
#include "core/metric_query/kestrun_variable_string.h"
#include "core/widget_spec/kestrun_filter.h"
#include "core/widget_spec/widget_enums.h"

namespace kestrun {

// Post-processing leaves the calling thread above this many rows.
inline constexpr size_t kMetricQueryOffloadRowThreshold = 2000;

struct MetricQueryStageAInput {
  bool expandSamples = true;
  std::vector<Json> mappedValues;
  std::vector<std::string> metrics;
  std::optional<std::vector<KestrunFilter>> regularFilters;
};

struct MetricQueryStageCInput {
  std::vector<Json> mappedValues;
  std::optional<std::string> orderBy;
  std::optional<OrderType> orderDirection;  // absent: descending
  std::optional<bool> performDateCombining;
  std::optional<RollupTimeframe> rollupTimeframe;
  std::optional<RollupType> rollupType;
};

struct MetricQueryNoTagsInput {
  bool expandSamples = true;
  std::vector<Json> mappedValues;
  std::vector<std::string> metrics;
  std::optional<std::string> orderBy;
  std::optional<OrderType> orderDirection;
  std::optional<bool> performDateCombining;
  std::optional<std::vector<KestrunFilter>> regularFilters;
  std::optional<RollupTimeframe> rollupTimeframe;
  std::optional<RollupType> rollupType;
};

// The domain results concatenated in order.
std::vector<Json> mapMetricQueryResults(std::vector<std::vector<Json>> results);

// 1. Sample expansion when expandSamples and a metric ends in "_samples"; 2. the regular filters.
std::vector<Json> metricQueryPostProcessStageA(MetricQueryStageAInput input);
// 1. Date combining: rows of one calendar day merge into one (a later row's value replaces an earlier one),
//    "date" = that day's local midnight, days in order of first appearance, rows without a date dropped;
// 2. the roll-up when both its fields are given; 3. ordering when orderBy is given.
// Throws FormatError when "time", "week", "month" or "date" holds text that is no date-time.
std::vector<Json> metricQueryPostProcessStageC(MetricQueryStageCInput input);
std::vector<Json> metricQueryPostProcessNoTags(MetricQueryNoTagsInput input);

// More than 2000 rows, or samples to expand from at least one row.
bool shouldOffloadMetricQueryPostProcess(bool expandSamples, size_t rowCount, const std::vector<std::string>& metrics);

}  // namespace kestrun
