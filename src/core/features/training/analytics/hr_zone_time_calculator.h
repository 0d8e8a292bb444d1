#pragma once
// Cumulative minutes per heart-rate zone over a session, as chart points at most every 30 s plus the last
// sample. Each interval counts with its real length for the zone of the heart rate at its start.
#include <map>
#include <string>
#include <vector>

#include "core/athlete/athlete_zones.h"
#include "core/features/training/analytics/sample_series.h"

namespace kestrun::analytics {

struct CumulativeZoneTimePoint {
  DateTime timestamp;
  double cumulativeMinutes = 0;
  bool operator==(const CumulativeZoneTimePoint&) const = default;
  std::string toString() const;
};

struct CumulativeZoneTimeData {
  std::map<int, std::vector<CumulativeZoneTimePoint>> series;  // zone index -> points
  DateTime start;
  std::vector<HeartRateZone> zones;  // bounds in whole bpm, both inclusive; list order is zone order
  std::string toString() const;
};

class HRZoneTimeCalculator {
 public:
  static constexpr int kEmitEverySeconds = 30;

  // `heartRate` must not be empty; its earliest timestamp is the start.
  static CumulativeZoneTimeData calculateCumulativeZoneTimeForSessionDownsampled(
      const TimedSeries& heartRate, const std::vector<HeartRateZone>& zones);

  static CumulativeZoneTimeData accumulate(const TimedSeries& heartRate, const std::vector<HeartRateZone>& zones,
                                           const DateTime& startWhenEmpty);
};

}  // namespace kestrun::analytics
