#pragma once
// The unit of a metric, from one fixed exception table and otherwise inferred from its key.
#include <string_view>

#include "core/metric_catalogue/kestrun_querable_metric.h"

namespace kestrun {

// The table first ("training.start_time_utc_offset" is seconds), then inferMetricUnit.
MetricUnit metricUnitFor(std::string_view variable, MetricKind kind);

// By the key's name (the part after the first dot, lower-cased), in this order: dimensions and composites
// have none; without "zone": "heart_rate" or exactly "hr_average"/"hr_max"/"hr_min"/"hr_avg" is bpm; a
// "_minutes" / "_seconds" ending; "duration" seconds, "distance" meters, "calorie" kcal, "steps" count; a
// "_score" ending; else none. So "garmin.training.hr_average" (name "training.hr_average") has none.
MetricUnit inferMetricUnit(std::string_view variable, MetricKind kind);

}  // namespace kestrun
