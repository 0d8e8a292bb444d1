#pragma once
// The table of data sources a metric query fans out to. Each data subsystem registers its own entry, once,
// at start-up, e.g.
//   metricDomainQueries().registerQuery("sleep", [store](const MetricDomainQueryArgs& a) { ... });
// A source without an entry answers no rows, so a query never fails for a subsystem that is not there.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time_range.h"
#include "core/kernel/json.h"

namespace kestrun {

class ServiceContainer;

// What one source receives. Which fields a source gets is fixed by the query (the others stay empty):
//   "training", "stress": variables, integrations
//   "sleep", "activity": variables, integrations, getSamples
//   "apple_health" (also asked for the domain "body"): variables
//   "sensing": the range only
struct MetricDomainQueryArgs {
  DateTime start;
  DateTime end;
  // The metric keys of the query without custom metrics, then every filter's metric, then groupBy. They are
  // column requests from outside: a source maps them through its own fixed tables and never splices them
  // into SQL.
  std::vector<std::string> variables;
  // Absent: every integration.
  std::optional<std::vector<std::string>> integrations;
  bool getSamples = false;
  bool operator==(const MetricDomainQueryArgs&) const = default;
};

// Rows as domain-prefixed flat maps (date-times as ISO texts). Errors fail the whole query.
using MetricDomainQuery = std::function<std::vector<Json>(const MetricDomainQueryArgs&)>;

// One day's readiness as the "wellness." metrics read it.
struct ReadinessRangeDay {
  DateTime date;  // the day
  int score = 0;
  double confidence = 0;
  std::optional<int> sleep, hrv, restingHr, tsb;
};
// One entry per day of the range that has readiness inputs, the end's day excluded.
using ReadinessRangeQuery = std::function<std::vector<ReadinessRangeDay>(const DateTimeRange&)>;

// None or one row with "training.kestrun_optimal_hr_zone_min"/"_max" for the sport in the range.
using OptimalHrZoneQuery =
    std::function<std::vector<Json>(const std::string& sport, const DateTime& start, const DateTime& end)>;

// Thread-safe: entries are registered at start-up and read by queries on any thread.
class MetricDomainQueryTable {
 public:
  // Replaces the source's entry. Sources: "training", "sleep", "activity", "stress", "sensing", "apple_health".
  void registerQuery(std::string_view source, MetricDomainQuery query);
  void registerReadiness(ReadinessRangeQuery query);
  void registerOptimalHrZone(OptimalHrZoneQuery query);

  // Empty functions when nothing is registered.
  MetricDomainQuery query(std::string_view source) const;
  ReadinessRangeQuery readiness() const;
  OptimalHrZoneQuery optimalHrZone() const;

 private:
  mutable std::shared_mutex mutex_;
  std::map<std::string, MetricDomainQuery, std::less<>> queries_;
  ReadinessRangeQuery readiness_;
  OptimalHrZoneQuery optimalHrZone_;
};

// The table registered in the container, registered first when there is none.
MetricDomainQueryTable& metricDomainQueries();
MetricDomainQueryTable& metricDomainQueries(ServiceContainer& container);

}  // namespace kestrun
