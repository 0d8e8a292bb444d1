#pragma once
// One stored lap row plus the session's sample window -> a Lap: the lap's share of the samples, miles
// units when asked, a pace series from the speed series, zone times, values filled from the series,
// and every time moved to the session's local time.
#include <optional>
#include <vector>

#include "core/athlete/athlete_zones.h"
#include "core/data/database/generated/training_tables.h"
#include "core/features/training/model/lap.h"
#include "core/features/training/model/training_samples_data.h"

namespace kestrun {

// Throws StateError when the row has no start or end time.
Lap fromEntityLap(const SessionLap& row, const std::vector<HeartRateZone>& hrZones,
                  const std::vector<PaceZone>& paceZones, const TrainingSamplesData* samples, bool miles,
                  int64_t offsetSeconds);

// The lap with what a miles read converted (distance, speed average and maximum, pace average and maximum,
// the distance, speed and pace series) back in stored units and its mark cleared; an unmarked lap unchanged.
Lap lapInStoredUnits(Lap lap);

// The time moved forward by the offset; keeps its UTC or local marking.
inline DateTime toLocalSessionTime(const DateTime& time, int64_t offsetSeconds) {
  return time.add(std::chrono::seconds(offsetSeconds));
}

// A new series with every key moved by the offset, values and order unchanged.
template <class S>
S convertSamplesToLocalTime(const S& series, int64_t offsetSeconds) {
  if (series.empty() || offsetSeconds == 0) return series;
  return series.mapKeys([&](const DateTime& t) { return toLocalSessionTime(t, offsetSeconds); });
}

// Zone choice shared by the lap and session levels (exposed for tests).
// Heart rate: below the lowest zone -> lowest; above the highest -> highest; else the first zone holding v.
const HeartRateZone* heartRateZoneFor(int64_t bpm, const std::vector<HeartRateZone>& zones);
// Pace in minutes: a pace of 0 (no speed) belongs to no zone; at or below the lowest bound -> lowest;
// at or above the highest -> highest; else the first zone whose range (bounds in either order) holds it.
const PaceZone* paceZoneFor(double minutes, const std::vector<PaceZone>& zones);

}  // namespace kestrun
