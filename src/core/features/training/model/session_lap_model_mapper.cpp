#include "core/features/training/model/session_lap_model_mapper.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "core/common/data_points.h"
#include "core/common/numeric_helpers.h"
#include "core/common/text.h"
#include "core/features/training/model/recompute_rule.h"
#include "core/common/zone_durations.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {

namespace {

// Sample times in ascending order with their values.
template <class S>
std::vector<std::pair<DateTime, typename S::Entry::second_type>> sortedByTime(const S& series) {
  std::vector<std::pair<DateTime, typename S::Entry::second_type>> out(series.begin(), series.end());
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

std::string timeText(const std::optional<DateTime>& t) { return t ? t->toIso8601String() : "null"; }

void warnFilteredOut(const SessionLap& row, const DateTime& start, const DateTime& end, const TrainingSamplesData& window,
                     const TrainingSamplesData& cut) {
  std::optional<DateTime> minTime, maxTime;
  auto widen = [&](const auto& series) {
    for (const auto& [t, v] : series) {
      if (!minTime || t < *minTime) minTime = t;
      if (!maxTime || t > *maxTime) maxTime = t;
    }
  };
  widen(window.positionSamples);
  widen(window.hrSamples);
  widen(window.distanceSamples);
  getLogger().warning("[fromEntityLap] Samples filtered out by time range. lapId=" + row.id +
                      ", sessionId=" + row.sessionId + ", lapStartUtc=" + start.toIso8601String() +
                      ", lapEndUtc=" + end.toIso8601String() + ", samplesMinUtc=" + timeText(minTime) +
                      ", samplesMaxUtc=" + timeText(maxTime) +
                      ", counts(before): pos=" + std::to_string(window.positionSamples.size()) +
                      ", hr=" + std::to_string(window.hrSamples.size()) +
                      ", dist=" + std::to_string(window.distanceSamples.size()) +
                      " counts(after): pos=" + std::to_string(cut.positionSamples.size()) +
                      ", hr=" + std::to_string(cut.hrSamples.size()) +
                      ", dist=" + std::to_string(cut.distanceSamples.size()));
}

// Same keys in the same order, every value passed through `f`.
RealSeries valuesMapped(const RealSeries& series, double (*f)(double)) {
  RealSeries out;
  if (series.empty()) return out;
  out.reserve(series.size());
  for (const auto& [t, v] : series) out.insert(t, f(v));
  return out;
}

}  // namespace

const HeartRateZone* heartRateZoneFor(int64_t v, const std::vector<HeartRateZone>& zones) {
  if (zones.empty()) return nullptr;
  const HeartRateZone* lowest = &lowestBoundaryZone(zones);
  const HeartRateZone* highest = &highestBoundaryZone(zones);
  if (v < lowest->lowerBound) return lowest;
  if (v > highest->upperBound) return highest;
  for (const auto& z : zones)
    if (z.lowerBound <= v && v <= z.upperBound) return &z;
  return nullptr;
}

const PaceZone* paceZoneFor(double m, const std::vector<PaceZone>& zones) {
  if (zones.empty() || std::isnan(m) || m == 0) return nullptr;  // no speed is no pace zone at all
  const PaceZone* lowest = &lowestBoundaryPaceZone(zones);
  const PaceZone* highest = &highestBoundaryPaceZone(zones);
  if (m <= lowest->lowerBound) return lowest;
  if (m >= highest->upperBound) return highest;
  for (const auto& z : zones) {
    const double lo = std::min(z.lowerBound, z.upperBound);
    const double hi = std::max(z.lowerBound, z.upperBound);
    if (lo <= m && m <= hi) return &z;
  }
  return nullptr;
}

Lap fromEntityLap(const SessionLap& row, const std::vector<HeartRateZone>& hrZones,
                  const std::vector<PaceZone>& paceZones, const TrainingSamplesData* samples, bool miles,
                  int64_t offsetSeconds) {
  if (!row.startTime || !row.endTime)
    throw StateError("Missing value: training_session_laps." + std::string(row.startTime ? "end_time" : "start_time") +
                     " of lap " + row.id);

  // 1. Zone maps: every zone of the athlete, starting at zero.
  ZoneDurations hrDurations;
  for (const auto& z : hrZones) hrDurations.set(z.name, Duration(0));
  ZoneDurations paceDurations;
  for (const auto& z : paceZones) paceDurations.set(z.name, Duration(0));

  // 2. The lap's share of the window.
  TrainingSamplesData cut;
  if (samples && !samples->isEmpty()) {
    const DateTime start = row.startTime->toUtc();
    const DateTime end = row.endTime->toUtc();
    cut = samples->filterByTimeRange(start, end);
    if (cut.positionSamples.empty() &&
        (!samples->positionSamples.empty() || !samples->hrSamples.empty() || !samples->distanceSamples.empty()))
      warnFilteredOut(row, start, end, *samples, cut);
  }

  // 3. Speed (miles per hour in miles mode) and the pace series derived from it, one pace per speed sample.
  RealSeries speed;
  RealSeries pace;
  double paceMax = 0;
  if (!cut.speedSamples.empty()) {
    speed.reserve(cut.speedSamples.size());
    pace.reserve(cut.speedSamples.size());
    for (const auto& [t, s] : cut.speedSamples) {
      speed.insert(t, miles ? speedMetersPerSecondToMilesPerHour(s) : s);
      double p = s > 0 ? 1000.0 / s : 0.0;
      if (miles) p = pacePerKilometreToPerMile(p);
      pace.insert(t, p);
      paceMax = std::max(paceMax, p);
    }
  }
  RealSeries distance = cut.distanceSamples;
  if (miles && !distance.empty()) {
    RealSeries converted;
    converted.reserve(distance.size());
    for (const auto& [t, d] : distance) converted.insert(t, convertValueToMiles(d));
    distance = converted;
  }

  // 4. Heart-rate zone time: each gap goes to the zone of the sample that opens it.
  if (!cut.hrSamples.empty() && !hrZones.empty()) {
    const auto sorted = sortedByTime(cut.hrSamples);
    for (size_t i = 0; i + 1 < sorted.size(); ++i)
      if (const HeartRateZone* z = heartRateZoneFor(sorted[i].second, hrZones))
        hrDurations.add(z->name, sorted[i + 1].first.difference(sorted[i].first));
  }
  // 5. Pace zone time, in the zones' unit (minutes per kilometre or per mile).
  if (!pace.empty() && !paceZones.empty()) {
    const auto sorted = sortedByTime(pace);
    for (size_t i = 0; i + 1 < sorted.size(); ++i)
      if (const PaceZone* z = paceZoneFor(sorted[i].second / 60.0, paceZones))
        paceDurations.add(z->name, sorted[i + 1].first.difference(sorted[i].first));
  }

  Lap lap(row.id, toLocalSessionTime(*row.startTime, offsetSeconds), toLocalSessionTime(*row.endTime, offsetSeconds),
          std::chrono::seconds(row.durationSeconds.value_or(0)));
  lap.sessionId = row.sessionId;
  lap.subSessionId = row.subSessionId;
  lap.type = unicodeLower(row.type.value_or(""));
  lap.notes = row.notes.value_or("");
  lap.triggerMethod = row.triggerMethod.value_or("");
  lap.caloriesTotal = row.caloriesTotal.value_or(0);
  lap.hrAverage = row.hrAverage.value_or(0);
  lap.hrMax = row.hrMax.value_or(0);
  lap.stepsTotal = row.stepsTotal.value_or(0);
  lap.stridesTotal = row.stridesTotal.value_or(0);
  lap.altitudeAverage = row.altitudeAverage.value_or(0);
  lap.altitudeMax = row.altitudeMax.value_or(0);
  lap.altitudeMin = row.altitudeMin.value_or(0);
  lap.ascentTotal = row.ascentTotal.value_or(0);
  lap.descentTotal = row.descentTotal.value_or(0);
  lap.strideLengthAverage = row.strideLengthAverage.value_or(0);
  lap.paceMax = paceMax;
  lap.paceMin = 0;

  // 6 and 7. Values from the series where the stored one is missing or 0; stored ones converted once.
  const double storedDistance = row.totalDistance.value_or(0);
  lap.totalDistance = miles ? convertValueToMiles(storedDistance) : storedDistance;
  const double storedSpeedAvg = row.speedAvg.value_or(0);
  lap.speedAvg = miles ? speedMetersPerSecondToMilesPerHour(storedSpeedAvg) : storedSpeedAvg;

  if (needsRecompute(row.cadenceAverage) && !cut.cadenceSamples.empty()) {
    double total = 0;
    double best = -INFINITY;
    for (const auto& [t, v] : cut.cadenceSamples) {
      total += v;
      best = std::max(best, v);
    }
    lap.cadenceAverage = total / static_cast<double>(cut.cadenceSamples.size());
    lap.cadenceMax = best;
  } else {
    lap.cadenceAverage = row.cadenceAverage.value_or(0);
    lap.cadenceMax = row.cadenceMax.value_or(0);
  }
  if (needsRecompute(row.powerAverage) && !cut.powerSamples.empty()) {
    double total = 0;
    double best = -INFINITY;
    for (const auto& [t, v] : cut.powerSamples) {
      total += v;
      best = std::max(best, v);
    }
    lap.powerAverage = total / static_cast<double>(cut.powerSamples.size());
    lap.powerMax = best;
  } else {
    lap.powerAverage = row.powerAverage.value_or(0);
    lap.powerMax = row.powerMax.value_or(0);
  }
  if (needsRecompute(row.paceAverage) && !pace.empty()) {
    std::vector<Number> values;
    values.reserve(pace.size());
    for (const auto& [t, p] : pace) values.emplace_back(p);
    lap.paceAverage = getAverageForNumberList(values).toDouble();
  } else {
    double stored = row.paceAverage.value_or(0);
    if (std::isinf(stored) && stored > 0) stored = 0;
    lap.paceAverage = miles ? pacePerKilometreToPerMile(stored) : stored;
  }
  if (needsRecompute(row.speedMax) && !speed.empty()) {
    double best = -INFINITY;
    for (const auto& [t, v] : speed) best = std::max(best, v);
    lap.speedMax = best;
  } else {
    const double stored = row.speedMax.value_or(0);
    lap.speedMax = miles ? speedMetersPerSecondToMilesPerHour(stored) : stored;
  }
  if (std::isinf(lap.paceAverage) && lap.paceAverage > 0) lap.paceAverage = 0;

  // 8. Local session time for every key.
  lap.hrSamples = convertSamplesToLocalTime(cut.hrSamples, offsetSeconds);
  lap.altitudeSamples = convertSamplesToLocalTime(cut.altitudeSamples, offsetSeconds);
  lap.positionSamples = convertSamplesToLocalTime(cut.positionSamples, offsetSeconds);
  lap.distanceSamples = convertSamplesToLocalTime(distance, offsetSeconds);
  lap.speedSamples = convertSamplesToLocalTime(speed, offsetSeconds);
  lap.stepSamples = convertSamplesToLocalTime(cut.stepSamples, offsetSeconds);
  lap.activeEnergySamples = convertSamplesToLocalTime(cut.activeEnergySamples, offsetSeconds);
  lap.cadenceSamples = convertSamplesToLocalTime(cut.cadenceSamples, offsetSeconds);
  lap.powerSamples = convertSamplesToLocalTime(cut.powerSamples, offsetSeconds);
  lap.paceSamples = convertSamplesToLocalTime(pace, offsetSeconds);
  lap.hrDurationInZones = std::move(hrDurations);
  lap.paceDurationInZones = std::move(paceDurations);
  if (miles) lap.storedUnitConversion = StoredUnitConversion::miles;
  return lap;
}

Lap lapInStoredUnits(Lap lap) {
  if (!summaryInStoredUnits(lap)) return lap;
  lap.speedSamples = valuesMapped(lap.speedSamples, speedFromMilesUnits);
  lap.distanceSamples = valuesMapped(lap.distanceSamples, distanceFromMilesUnits);
  lap.paceSamples = valuesMapped(lap.paceSamples, paceFromMilesUnits);
  return lap;
}

}  // namespace kestrun
