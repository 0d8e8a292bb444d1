#include "core/metric_catalogue/metric_units.h"

#include <string>

#include "core/common/text.h"

namespace kestrun {

MetricUnit metricUnitFor(std::string_view variable, MetricKind kind) {
  if (variable == "training.start_time_utc_offset") return MetricUnit::seconds;
  return inferMetricUnit(variable, kind);
}

MetricUnit inferMetricUnit(std::string_view variable, MetricKind kind) {
  if (kind == MetricKind::dimension || kind == MetricKind::composite) return MetricUnit::none;
  std::string name = asciiLower(variable);
  if (const auto dot = name.find('.'); dot != std::string::npos) name.erase(0, dot + 1);
  const auto has = [&name](std::string_view part) { return name.find(part) != std::string::npos; };
  const auto endsWith = [&name](std::string_view end) { return std::string_view(name).ends_with(end); };
  if (!has("zone") && (has("heart_rate") || name == "hr_average" || name == "hr_max" || name == "hr_min" || name == "hr_avg"))
    return MetricUnit::beatsPerMinute;
  if (endsWith("_minutes")) return MetricUnit::minutes;
  if (endsWith("_seconds")) return MetricUnit::seconds;
  if (has("duration")) return MetricUnit::seconds;
  if (has("distance")) return MetricUnit::meters;
  if (has("calorie")) return MetricUnit::kcal;
  if (has("steps")) return MetricUnit::count;
  if (endsWith("_score")) return MetricUnit::score;
  return MetricUnit::none;
}

}  // namespace kestrun
