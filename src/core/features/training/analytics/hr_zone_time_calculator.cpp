#include "core/features/training/analytics/hr_zone_time_calculator.h"

#include <algorithm>
#include <optional>

namespace kestrun::analytics {

namespace {
std::string number(double v) {
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.push_back('0');
  return s;
}
}  // namespace

std::string CumulativeZoneTimePoint::toString() const {
  return "CumulativeZoneTimePoint(timestamp: " + timestamp.toString() + ", cumulativeMinutes: " +
         number(cumulativeMinutes) + ")";
}

std::string CumulativeZoneTimeData::toString() const {
  std::string indexes;
  for (const auto& [index, points] : series) {
    if (!indexes.empty()) indexes += ", ";
    indexes += std::to_string(index);
  }
  return "CumulativeZoneTimeData(zones: " + std::to_string(zones.size()) + ", series: (" + indexes + "))";
}

CumulativeZoneTimeData HRZoneTimeCalculator::calculateCumulativeZoneTimeForSessionDownsampled(
    const TimedSeries& heartRate, const std::vector<HeartRateZone>& zones) {
  DateTime start;
  if (!heartRate.empty()) {
    start = std::min_element(heartRate.begin(), heartRate.end(),
                             [](const TimedValue& a, const TimedValue& b) { return a.time < b.time; })
                ->time;
  }
  return accumulate(heartRate, zones, start);
}

CumulativeZoneTimeData HRZoneTimeCalculator::accumulate(const TimedSeries& heartRate,
                                                        const std::vector<HeartRateZone>& zones,
                                                        const DateTime& startWhenEmpty) {
  CumulativeZoneTimeData data;
  data.zones = zones;
  data.start = startWhenEmpty;
  if (heartRate.empty() || zones.empty()) return data;

  std::vector<double> minutes(zones.size(), 0.0);
  for (size_t z = 0; z < zones.size(); ++z) data.series[static_cast<int>(z)] = {};

  const TimedSeries sorted = sortedByTime(heartRate);
  // Ties go to the later zone in the list.
  size_t lowest = 0, highest = 0;
  for (size_t z = 0; z < zones.size(); ++z) {
    if (zones[z].lowerBound <= zones[lowest].lowerBound) lowest = z;
    if (zones[z].upperBound >= zones[highest].upperBound) highest = z;
  }

  auto zoneOf = [&](double hr) -> std::optional<size_t> {
    if (hr <= static_cast<double>(zones[lowest].lowerBound)) return lowest;
    if (hr < static_cast<double>(zones[highest].upperBound)) {
      for (size_t z = 0; z < zones.size(); ++z) {
        if (static_cast<double>(zones[z].lowerBound) <= hr && hr <= static_cast<double>(zones[z].upperBound)) return z;
      }
      return std::nullopt;  // a hole between zones
    }
    return highest;
  };

  auto emitPoint = [&](const DateTime& at) {
    for (size_t z = 0; z < zones.size(); ++z) data.series[static_cast<int>(z)].push_back({at, minutes[z]});
  };

  std::optional<DateTime> lastEmit;
  for (size_t i = 0; i < sorted.size(); ++i) {
    if (i > 0) {
      const TimedValue& previous = sorted[i - 1];
      if (auto z = zoneOf(previous.value)) minutes[*z] += secondsBetween(previous.time, sorted[i].time) / 60.0;
    }
    if (!lastEmit || wholeSecondsBetween(*lastEmit, sorted[i].time) >= kEmitEverySeconds) {
      emitPoint(sorted[i].time);
      lastEmit = sorted[i].time;
    }
  }
  if (*lastEmit != sorted.back().time) emitPoint(sorted.back().time);
  data.start = sorted.front().time;
  return data;
}

}  // namespace kestrun::analytics
