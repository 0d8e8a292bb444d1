#pragma once
// The athlete-settings values each computation reads, taken from the stored profile.
#include <vector>

#include "core/features/training/analytics/capacity_estimation.h"
#include "core/features/training/analytics/training_load_calculator.h"
#include "core/features/training/analytics/zone_revision.h"

namespace kestrun {
struct AthleteSettings;
}  // namespace kestrun

namespace kestrun::analytics {

EffortSettings effortSettingsFrom(const AthleteSettings& settings);
CapacityThresholds capacityThresholdsFrom(const AthleteSettings& settings);
ZoneSettingsSnapshotSource zoneSnapshotSourceFrom(const AthleteSettings& settings);

}  // namespace kestrun::analytics
