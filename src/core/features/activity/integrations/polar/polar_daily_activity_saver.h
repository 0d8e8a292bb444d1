#pragma once
// The Polar days of an account export into polar_activity_summary and the sample store, and the day's
// heart-rate figures that the import (and the 24/7 heart-rate feed) adds afterwards.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/generic_period/generic_period_entity.h"

namespace kestrun {

class KestrunDatabase;
struct DailyActivity;

// Upserts the day's row under the id "date in epoch milliseconds" (created now, duration "PT<seconds>S" of
// the sedentary, light, moderate and high times, no device, heart-rate columns kept) and, in the same
// transaction, deletes the date's other rows, so that a date the live sync also stored (under its own id)
// holds one row. Then its step and MET samples go to the sample store as generic periods. Answers the
// activity unchanged. A failure of the row write reaches the caller before any sample is written.
DailyActivity savePolarDailyActivity(KestrunDatabase& db, const DailyActivity& activity);

// Sets the three heart-rate columns of every row whose date is `date`, nothing else; answers the rows changed.
int64_t setPolarHrDataAverages(KestrunDatabase& db, std::optional<int64_t> average, std::optional<int64_t> max,
                               std::optional<int64_t> min, const DateTime& date);

// One generic period per entry of the activity's step (MET) sample maps, with its integration's code.
std::vector<GenericPeriodEntity> dailyActivityStepsToGenericPeriods(const DailyActivity& activity);
std::vector<GenericPeriodEntity> dailyActivityMetToGenericPeriods(const DailyActivity& activity);

}  // namespace kestrun
