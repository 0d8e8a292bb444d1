#include "core/features/training/model/session_model_mapper.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "core/common/data_points.h"
#include "core/common/date_helpers.h"
#include "core/common/numeric_helpers.h"
#include "core/common/text.h"
#include "core/features/training/model/recompute_rule.h"
#include "core/data/database/tables/stored_row_ids.h"
#include "core/kernel/clock.h"
#include "core/kernel/errors.h"

namespace kestrun {

namespace {

// A row without a start sorts as 1 January of year 0 (local), before every other.
int64_t sortKey(const std::optional<DateTime>& t) {
  static const int64_t yearZero = DateTime::local(0, 1, 1).microsecondsSinceEpoch();
  return t ? t->microsecondsSinceEpoch() : yearZero;
}

template <class Row>
void sortByStart(std::vector<Row>& rows) {
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return sortKey(a.startTime) < sortKey(b.startTime); });
}

// Union of one series over laps: a later lap's value replaces an earlier one at the same time.
template <class S, class Pick>
S mergeSeries(const std::vector<const Lap*>& laps, Pick&& pick) {
  S out;
  for (const Lap* lap : laps) {
    const S& s = pick(*lap);
    if (out.empty()) {
      out = s;  // shares the first lap's series until a second lap adds to it
      continue;
    }
    for (const auto& [t, v] : s) out.insert(t, v);
  }
  return out;
}

template <class S>
std::vector<Number> numbers(const S& series) {
  std::vector<Number> out;
  out.reserve(series.size());
  for (const auto& [t, v] : series) out.emplace_back(v);
  return out;
}

struct Merged {
  RealSeries speed, cadence, power, pace, altitude;
  IntSeries hr;
};

Merged merge(const std::vector<const Lap*>& laps) {
  Merged m;
  m.speed = mergeSeries<RealSeries>(laps, [](const Lap& l) -> const RealSeries& { return l.speedSamples; });
  m.cadence = mergeSeries<RealSeries>(laps, [](const Lap& l) -> const RealSeries& { return l.cadenceSamples; });
  m.power = mergeSeries<RealSeries>(laps, [](const Lap& l) -> const RealSeries& { return l.powerSamples; });
  m.pace = mergeSeries<RealSeries>(laps, [](const Lap& l) -> const RealSeries& { return l.paceSamples; });
  m.altitude = mergeSeries<RealSeries>(laps, [](const Lap& l) -> const RealSeries& { return l.altitudeSamples; });
  m.hr = mergeSeries<IntSeries>(laps, [](const Lap& l) -> const IntSeries& { return l.hrSamples; });
  return m;
}

// Summary values shared by sessions and segments.
struct Summary {
  double cadenceAverage = 0, cadenceMax = 0, powerAverage = 0, powerMax = 0;
  int64_t hrAverage = 0, hrMax = 0;
  double altitudeAverage = 0, altitudeMax = 0, altitudeMin = 0, ascentTotal = 0, descentTotal = 0;
};

template <class Row>
Summary summarise(const Row& row, const Merged& m) {
  Summary s;
  if (needsRecompute(row.cadenceAverage) && !m.cadence.empty()) {
    const auto values = numbers(m.cadence);
    s.cadenceAverage = getAverageForNumberList(values).toDouble();
    s.cadenceMax = getMaxForNumberList(values).toDouble();
  } else {
    s.cadenceAverage = row.cadenceAverage.value_or(0);
    s.cadenceMax = row.cadenceMax.value_or(0);
  }
  if (needsRecompute(row.powerAverage) && !m.power.empty()) {
    const auto values = numbers(m.power);
    s.powerAverage = getAverageForNumberList(values).toDouble();
    s.powerMax = getMaxForNumberList(values).toDouble();
  } else {
    s.powerAverage = row.powerAverage.value_or(0);
    s.powerMax = row.powerMax.value_or(0);
  }
  if (needsRecompute(row.hrAverage) && !m.hr.empty()) {
    const auto values = numbers(m.hr);
    s.hrAverage = static_cast<int64_t>(std::trunc(getAverageForNumberList(values).toDouble()));
    s.hrMax = getMaxForNumberList(values).toInt();
  } else {
    s.hrAverage = row.hrAverage.value_or(0);
    s.hrMax = row.hrMax.value_or(0);
  }
  if (needsRecompute(row.altitudeAverage) && !m.altitude.empty()) {
    std::vector<std::pair<DateTime, double>> sorted(m.altitude.begin(), m.altitude.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Number> values;
    for (const auto& [t, v] : sorted) values.emplace_back(v);
    s.altitudeAverage = getAverageForNumberList(values).toDouble();
    s.altitudeMin = getMinForNumberList(values).toDouble();
    s.altitudeMax = getMaxForNumberList(values).toDouble();
    for (size_t i = 1; i < sorted.size(); ++i) {
      const double diff = sorted[i].second - sorted[i - 1].second;
      if (diff > 0) {
        s.ascentTotal += diff;
      } else {
        s.descentTotal -= diff;
      }
    }
  } else {
    s.altitudeAverage = row.altitudeAverage.value_or(0);
    s.altitudeMax = row.altitudeMax.value_or(0);
    s.altitudeMin = row.altitudeMin.value_or(0);
    s.ascentTotal = row.ascentTotal.value_or(0);
    s.descentTotal = row.descentTotal.value_or(0);
  }
  return s;
}

// Paces above 0 derived from a speed series (miles per hour in miles mode, giving seconds per mile).
std::vector<Number> pacesFromSpeed(const RealSeries& speed, bool miles) {
  std::vector<Number> out;
  for (const auto& [t, s] : speed) {
    if (!(s > 0)) continue;
    const double p = miles ? pacePerKilometreToPerMile(1000.0 / speedFromMilesUnits(s)) : 1000.0 / s;
    if (p > 0) out.emplace_back(p);
  }
  return out;
}

double storedPace(const std::optional<double>& stored, bool miles) {
  const double p = stored.value_or(0);
  return miles ? pacePerKilometreToPerMile(p) : p;
}
double storedSpeed(const std::optional<double>& stored, bool miles) {
  const double s = stored.value_or(0);
  return miles ? speedMetersPerSecondToMilesPerHour(s) : s;
}
double storedDistance(const std::optional<double>& stored, bool miles) {
  const double d = stored.value_or(0);
  return miles ? convertValueToMiles(d) : d;
}

template <class Z>
std::string zoneName(const std::vector<Z>& zones, int k) {
  return static_cast<int>(zones.size()) >= k ? zones[static_cast<size_t>(k - 1)].name : "Zone " + std::to_string(k);
}

std::optional<int64_t> wholeSeconds(const ZoneDurations& durations, const std::string& name) {
  const Duration* d = durations.find(name);
  if (!d) return std::nullopt;
  return std::chrono::duration_cast<std::chrono::seconds>(*d).count();
}

[[noreturn]] void missing(const std::string& column, const std::string& id) {
  throw StateError("Missing value: training_sessions." + column + " of session " + id);
}

}  // namespace

PaceSummary sessionPaceRule(const RealSeries& pace, const RealSeries& speed, const std::optional<double>& storedAverage,
                            bool miles) {
  if (!pace.empty()) {
    const auto values = numbers(pace);
    return {getAverageForNumberList(values).toDouble(), getMinNonZeroForNumberList(values).toDouble()};
  }
  if ((storedAverage && *storedAverage != 0) || speed.empty()) return {storedPace(storedAverage, miles), 0};
  if (const auto paces = pacesFromSpeed(speed, miles); !paces.empty())
    return {getAverageForNumberList(paces).toDouble(), getMinForNumberList(paces).toDouble()};
  return {storedPace(storedAverage, miles), 0};
}

PaceSummary segmentPaceRule(const RealSeries& speed, const std::optional<double>& storedAverage, bool miles) {
  if ((storedAverage && *storedAverage != 0) || speed.empty()) return {storedPace(storedAverage, miles), 0};
  if (const auto paces = pacesFromSpeed(speed, miles); !paces.empty())
    return {getAverageForNumberList(paces).toDouble(), getMaxForNumberList(paces).toDouble()};
  return {storedPace(storedAverage, miles), 0};
}

Device toModel(const DeviceEntity& row) {
  Device d;
  d.id = row.id;
  d.serialNumber = row.serialNumber;
  d.manufacturerId = row.manufacturerId;
  d.manufacturer = row.manufacturer;
  d.product = row.product;
  d.deviceType = row.deviceType;
  return d;
}

TrainingSubSession mapSubSessionFromEntity(const TrainingSessionSessionEntity& row, std::vector<SessionLap> lapRows,
                                           const std::vector<HeartRateZone>& hrZones,
                                           const std::vector<PaceZone>& paceZones, const SamplesMap* samplesMap,
                                           const std::string& sessionId, bool miles, int64_t offsetSeconds) {
  sortByStart(lapRows);
  const TrainingSamplesData* window = nullptr;
  if (samplesMap)
    if (auto it = samplesMap->find(sessionId); it != samplesMap->end()) window = &it->second;

  std::vector<Lap> laps;
  for (const auto& lapRow : lapRows)
    if (lapRow.subSessionId == row.id)
      laps.push_back(fromEntityLap(lapRow, hrZones, paceZones, window, miles, offsetSeconds));
  std::stable_sort(laps.begin(), laps.end(), [](const Lap& a, const Lap& b) { return a.startTime < b.startTime; });

  std::vector<const Lap*> lapPtrs;
  for (const auto& l : laps) lapPtrs.push_back(&l);
  const Merged m = merge(lapPtrs);
  const Summary s = summarise(row, m);

  const DateTime now = clock().now();
  TrainingSubSession seg(row.id, toLocalSessionTime(row.startTime.value_or(now), offsetSeconds),
                         toLocalSessionTime(row.endTime.value_or(now), offsetSeconds),
                         std::chrono::seconds(row.durationSeconds.value_or(0)));
  seg.sessionId = row.sessionId;
  seg.type = unicodeLower(row.type);
  seg.caloriesTotal = row.caloriesTotal.value_or(0);
  seg.totalDistance = storedDistance(row.totalDistance, miles);
  if (needsRecompute(row.speedAvg) && !m.speed.empty()) {
    const auto values = numbers(m.speed);
    seg.speedAvg = getAverageForNumberList(values).toDouble();
    seg.speedMax = getMaxForNumberList(values).toDouble();
  } else {
    seg.speedAvg = storedSpeed(row.speedAvg, miles);
    seg.speedMax = storedSpeed(row.speedMax, miles);
  }
  const PaceSummary pace = segmentPaceRule(m.speed, row.paceAverage, miles);
  seg.paceAverage = pace.average;
  seg.paceMax = pace.max;
  seg.cadenceAverage = s.cadenceAverage;
  seg.cadenceMax = s.cadenceMax;
  seg.powerAverage = s.powerAverage;
  seg.powerMax = s.powerMax;
  seg.hrAverage = s.hrAverage;
  seg.hrMax = s.hrMax;
  seg.altitudeAverage = s.altitudeAverage;
  seg.altitudeMax = s.altitudeMax;
  seg.altitudeMin = s.altitudeMin;
  seg.ascentTotal = s.ascentTotal;
  seg.descentTotal = s.descentTotal;
  seg.stepsTotal = row.stepsTotal.value_or(0);
  seg.stridesTotal = row.stridesTotal.value_or(0);
  seg.strideLengthAverage = row.strideLengthAverage.value_or(0);
  seg.vo2Max = row.vo2Max;
  seg.aerobicTrainingEffect = row.aerobicTrainingEffect.value_or(0);
  seg.anaerobicTrainingEffect = row.anaerobicTrainingEffect.value_or(0);
  seg.exerciseLoad = row.exerciseLoad.value_or(0);
  seg.primaryBenefit = row.primaryBenefit.value_or("");
  seg.notes = row.notes.value_or("");
  seg.triggerMethod = row.triggerMethod.value_or("");
  for (const auto& lap : laps) {
    for (const auto& [name, d] : lap.hrDurationInZones) seg.hrDurationInZones.add(name, d);
    for (const auto& [name, d] : lap.paceDurationInZones) seg.paceDurationInZones.add(name, d);
  }
  seg.laps = std::move(laps);
  if (miles) seg.storedUnitConversion = StoredUnitConversion::miles;
  return seg;
}

TrainingSession mapTrainingSessionFromEntities(const TrainingSessionEntity& row,
                                               std::vector<TrainingSessionSessionEntity>& segmentRows,
                                               std::vector<SessionLap>& lapRows, const std::optional<Device>& device,
                                               const std::vector<HeartRateZone>& hrZones,
                                               const std::vector<PaceZone>& paceZones, bool miles,
                                               const SamplesMap* samplesMap) {
  if (!row.startTime) missing("start_time", row.id);
  if (!row.endTime) missing("end_time", row.id);
  if (!row.durationSeconds) missing("duration_seconds", row.id);
  const int64_t offset = row.startTimeUtcOffset.value_or(0);

  sortByStart(lapRows);
  sortByStart(segmentRows);
  // Stored segment and lap ids carry the session id; the records get the ids the producer gave them.
  // A lap without a segment id belongs to the only segment, whose id is the session's.
  std::vector<TrainingSessionSessionEntity> segmentModels = segmentRows;
  for (auto& seg : segmentModels) seg.id = fromStoredRowId(row.id, seg.id);
  std::vector<SessionLap> lapModels = lapRows;
  for (auto& lap : lapModels) {
    lap.subSessionId = segmentIdOfLap(row.id, lap.subSessionId, segmentRows.size());
    lap.id = fromStoredRowId(row.id, lap.id);
  }

  std::vector<TrainingSubSession> segments;
  for (const auto& seg : segmentModels) {
    std::vector<SessionLap> own;
    for (const auto& lap : lapModels)
      if (lap.subSessionId == seg.id) own.push_back(lap);
    segments.push_back(mapSubSessionFromEntity(seg, std::move(own), hrZones, paceZones, samplesMap, row.id, miles, offset));
  }

  std::vector<const Lap*> allLaps;
  for (const auto& seg : segments)
    for (const auto& lap : seg.laps) allLaps.push_back(&lap);
  const Merged m = merge(allLaps);
  const Summary s = summarise(row, m);

  const DateTime start = toLocalSessionTime(*row.startTime, offset);
  TrainingSession session(row.id, unicodeLower(row.type), row.integration, dateOnly(start), start,
                          toLocalSessionTime(*row.endTime, offset), std::chrono::seconds(*row.durationSeconds));
  session.startTimeUtcOffset = offset;
  session.storedTimeShift = offset;
  session.caloriesTotal = row.caloriesTotal.value_or(0);
  session.totalDistance = storedDistance(row.totalDistance, miles);
  session.speedAvg = needsRecompute(row.speedAvg) && !m.speed.empty() ? getAverageForNumberList(numbers(m.speed)).toDouble()
                                                                 : storedSpeed(row.speedAvg, miles);
  session.speedMax = needsRecompute(row.speedMax) && !m.speed.empty() ? getMaxForNumberList(numbers(m.speed)).toDouble()
                                                                 : storedSpeed(row.speedMax, miles);
  const PaceSummary pace = sessionPaceRule(m.pace, m.speed, row.paceAverage, miles);
  session.paceAverage = pace.average;
  session.paceMax = pace.max;
  session.cadenceAverage = s.cadenceAverage;
  session.cadenceMax = s.cadenceMax;
  session.powerAverage = s.powerAverage;
  session.powerMax = s.powerMax;
  session.hrAverage = s.hrAverage;
  session.hrMax = s.hrMax;
  session.altitudeAverage = s.altitudeAverage;
  session.altitudeMax = s.altitudeMax;
  session.altitudeMin = s.altitudeMin;
  session.ascentTotal = s.ascentTotal;
  session.descentTotal = s.descentTotal;
  session.stepsTotal = row.stepsTotal.value_or(0);
  // Stored values the views do not show still come back, so a re-save keeps them.
  session.stridesTotal = row.stridesTotal.value_or(0);
  session.strideLengthAverage = row.strideLengthAverage.value_or(0);
  session.vo2Max = row.vo2Max;
  session.hrPaceFactor = row.hrPaceFactor;
  session.hrPowerFactor = row.hrPowerFactor;
  session.decoupling = row.decoupling;
  session.runningEconomy = row.runningEconomy;
  session.aerobicTrainingEffect = row.aerobicTrainingEffect.value_or(0);
  session.anaerobicTrainingEffect = row.anaerobicTrainingEffect.value_or(0);
  session.exerciseLoad = row.exerciseLoad.value_or(0);
  session.primaryBenefit = row.primaryBenefit.value_or("");
  session.notes = row.notes.value_or("");
  session.triggerMethod = row.triggerMethod.value_or("");
  session.polarCardioLoad = row.polarCardioLoad;
  session.polarMuscleLoad = row.polarMuscleLoad;
  session.polarPerceivedLoad = row.polarPerceivedLoad;
  session.polarCardioLoadInterpretation = row.polarCardioLoadInterpretation;
  session.polarMuscleLoadInterpretation = row.polarMuscleLoadInterpretation;
  session.polarPerceivedLoadInterpretation = row.polarPerceivedLoadInterpretation;
  session.userRpe = row.userRpe;
  auto truncated = [](const std::optional<double>& v) -> std::optional<int64_t> {
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return static_cast<int64_t>(std::trunc(*v));
  };
  session.proteinPercentage = truncated(row.proteinPercentage);
  session.fatPercentage = truncated(row.fatPercentage);
  session.carbsPercentage = truncated(row.carbsPercentage);
  session.runningIndex = row.runningIndex;
  session.device = device;
  if (device && device->id) session.deviceId = std::to_string(*device->id);
  session.distanceUnits = miles ? "mi" : "km";
  if (miles) session.storedUnitConversion = StoredUnitConversion::miles;
  session.durationUnits = "seconds";

  for (const auto& seg : segments) {
    for (const auto& [name, d] : seg.hrDurationInZones) session.hrDurationInZones.add(name, d);
    for (const auto& [name, d] : seg.paceDurationInZones) session.paceDurationInZones.add(name, d);
  }
  for (int k = 1; k <= 8; ++k) session.hrZone(k) = wholeSeconds(session.hrDurationInZones, zoneName(hrZones, k));
  for (int k = 1; k <= 5; ++k)
    session.paceZone(k) = wholeSeconds(session.paceDurationInZones, zoneName(paceZones, k));
  Duration total(0);
  for (const auto& [name, d] : session.paceDurationInZones) total += d;
  const int64_t totalSeconds = std::chrono::duration_cast<std::chrono::seconds>(total).count();
  if (totalSeconds >= 1)
    for (const auto& [name, d] : session.paceDurationInZones)
      session.pacePercentageInZones.set(
          name, static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(d).count()) /
                    static_cast<double>(totalSeconds));
  session.sessions = std::move(segments);
  return session;
}

TrainingSubSession subSessionInStoredUnits(TrainingSubSession segment) {
  for (auto& lap : segment.laps) lap = lapInStoredUnits(std::move(lap));
  summaryInStoredUnits(segment);
  return segment;
}

TrainingSession sessionInStoredUnits(TrainingSession session) {
  for (auto& segment : session.sessions) segment = subSessionInStoredUnits(std::move(segment));
  if (summaryInStoredUnits(session)) session.distanceUnits = "km";
  return session;
}

}  // namespace kestrun
