#pragma once
// The named arguments of a metric query, with their defaults.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/metric_query/kestrun_variable_string.h"
#include "core/widget_spec/kestrun_filter.h"
#include "core/widget_spec/widget_enums.h"

namespace kestrun {

struct MetricQueryOptions {
  std::optional<std::vector<KestrunFilter>> filters;
  // One row per calendar day, "date" at its local midnight; rows without a date are dropped.
  bool performDateCombining = true;
  // A roll-up runs only when both are given.
  std::optional<RollupType> rollupType;
  std::optional<RollupTimeframe> rollupTimeframe;
  // Keeps the first rows; must not be negative.
  std::optional<int64_t> limit;
  std::optional<std::string> orderBy;
  OrderType orderDirection = OrderType::descending;
  // Lists under keys ending in "_samples" become rows of their own.
  bool expandSamples = true;
  // One more key to fetch; rows are not grouped.
  std::optional<std::string> groupBy;
  // Runs the query afresh; its result still refreshes the cache.
  bool bypassCache = false;
};

}  // namespace kestrun
