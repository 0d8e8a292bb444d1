#pragma once
// One metric the metric query can answer, as pickers, editors, the agent and the REST API list it. Its map
// form travels inside stored custom scripts, so the keys and their order are a stored format.
#include <string>
#include <string_view>
#include <vector>

#include "core/common/enum_names.h"
#include "core/kernel/json.h"
#include "core/metric_query/kestrun_variable_string.h"

namespace kestrun {

// Declaration order fixes each value's index.
enum class MetricKind { dimension, measure, sample, composite };
enum class MetricUnit { seconds, minutes, meters, kilometers, beatsPerMinute, kcal, kilograms, percent, score, count, watts, none };

KESTRUN_ENUM_NAMES(MetricKind, "dimension", "measure", "sample", "composite");
KESTRUN_ENUM_NAMES(MetricUnit, "seconds", "minutes", "meters", "kilometers", "beatsPerMinute", "kcal", "kilograms",
                   "percent", "score", "count", "watts", "none");

// "s", "min", "m", "km", "bpm", "kcal", "kg", "%", "W"; empty for score, count and none.
std::string_view metricUnitSymbol(MetricUnit unit);
// "MetricKind.measure", "MetricUnit.none".
inline std::string toString(MetricKind kind) { return enumToString(kind); }
inline std::string toString(MetricUnit unit) { return enumToString(unit); }

struct KestrunQuerableMetric {
  std::string variable;  // "training.distance"
  std::string description;
  bool isIntraDay = false;  // a sample series inside one record
  MetricKind kind = MetricKind::measure;
  // Integration keys in their stored order, no repeats; "kestrun" marks values the app computes.
  std::vector<std::string> supportedIntegrations;
  std::vector<std::string> childMetrics;  // empty unless composite
  bool producedByKestrun = false;
  MetricUnit unit = MetricUnit::none;

  // "variable", "description" and "isIntraDay" are required (TypeError when missing or mistyped). Without
  // "kind", "isCategorizable" true reads as a dimension; an unknown kind or unit name reads as measure / none.
  static KestrunQuerableMetric fromMap(const Json& map);
  // Keys in their stored order; "childMetrics" only when not empty, "unit" only when not none.
  Json toMap() const;
  std::string toJson() const;
  // "KestrunQuerableData(variable: …, description: …, …)" without the child metrics.
  std::string toString() const;

  bool supports(std::string_view integration) const;
  // Integrations compare as sets, child metrics in order.
  bool operator==(const KestrunQuerableMetric& other) const;
};

// The roll-ups that make sense for the metric's kind: dimension count; measure avg, min, max, sum, count;
// sample avg, min, max; composite none.
std::vector<RollupType> validRollupTypes(const KestrunQuerableMetric& metric);

}  // namespace kestrun
