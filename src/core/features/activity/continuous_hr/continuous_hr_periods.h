#pragma once
// One day of continuous heart rate as generic-period points: one per sample, in time order, the beats per
// minute as the value, the day's integration as its stored code.
#include <vector>

#include "core/data/duckdb/continuous_hr_data.h"
#include "core/features/activity/domain/generic_periods.h"

namespace kestrun {

std::vector<GenericPeriodPoint> continuousHrToGenericPeriodEntities(const ContinuousHrData& data);

}  // namespace kestrun
