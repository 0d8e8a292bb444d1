#pragma once
// The values a metric takes, for the filter editors: the distinct text values of the metric over the last
// year, or the tag names for tag keys; each answer is kept for five minutes.
//
// Thread-safe and blocking (it runs a metric query): UI callers run it on a pool thread.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/kernel/date_time.h"
#include "core/kernel/json.h"
#include "core/metric_query/kestrun_metric_query.h"

namespace kestrun {

class Clock;

class MetricValueSuggestionsProvider {
 public:
  using TagNameSource = std::function<std::vector<std::string>()>;

  // Defaults: the metric query and the tag catalogue registered in the service container; the process clock.
  explicit MetricValueSuggestionsProvider(KestrunMetricQueryFn query = {}, TagNameSource tagNames = {},
                                          std::shared_ptr<const Clock> clock = nullptr);

  // Sorted ascending, without empty texts or repeats. A key ending in "tags" gives the tag names and runs
  // no metric query. An answer fetched at most 300 s ago is returned unchanged. Query errors reach the caller.
  std::vector<std::string> getDistinctValues(const std::string& variable);

 private:
  struct CachedSuggestions {
    std::vector<std::string> values;
    DateTime fetchedAt;
  };
  DateTime now() const;

  KestrunMetricQueryFn query_;
  TagNameSource tagNames_;
  std::shared_ptr<const Clock> clock_;
  std::mutex mutex_;
  std::map<std::string, CachedSuggestions> cache_;
};

// The value of `variable` in a query row: its own key, else its last dotted part, else the first key (in row
// order) ending in "." and either of them. Null and absent give none.
std::optional<Json> metricValueFromRow(const Json& row, const std::string& variable);

}  // namespace kestrun
