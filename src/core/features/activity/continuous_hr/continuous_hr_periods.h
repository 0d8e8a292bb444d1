#pragma once
// One day of continuous heart rate as generic periods: one per sample, in time order, the beats per
// minute as the value, the day's integration as its stored code.
#include <vector>

#include "core/data/duckdb/continuous_hr_data.h"
#include "core/generic_period/generic_period_entity.h"

namespace kestrun {

std::vector<GenericPeriodEntity> continuousHrToGenericPeriodEntities(const ContinuousHrData& data);

}  // namespace kestrun
