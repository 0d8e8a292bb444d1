#include "core/features/training/sessions/training_session_row_mapper.h"

#include <QString>
#include <chrono>
#include <cstdio>

#include "core/common/date_helpers.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/stored_row_ids.h"
#include "core/features/training/model/session_lap_model_mapper.h"
#include "core/kernel/errors.h"

namespace kestrun {

namespace {

std::string lowerCased(const std::string& s) { return QString::fromStdString(s).toLower().toStdString(); }

int64_t wholeSeconds(Duration d) { return std::chrono::duration_cast<std::chrono::seconds>(d).count(); }

std::string dayText(const DateTime& date) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date.year(), date.month(), date.day());
  return buf;
}

std::optional<double> asReal(const std::optional<int64_t>& v) {
  if (!v) return std::nullopt;
  return static_cast<double>(*v);
}

template <class S>
void shiftKeys(S& series, int64_t seconds) {
  series = convertSamplesToLocalTime(series, seconds);
}

Lap lapShiftedBy(Lap lap, int64_t seconds) {
  lap.startTime = toLocalSessionTime(lap.startTime, seconds);
  lap.endTime = toLocalSessionTime(lap.endTime, seconds);
  shiftKeys(lap.hrSamples, seconds);
  shiftKeys(lap.altitudeSamples, seconds);
  shiftKeys(lap.positionSamples, seconds);
  shiftKeys(lap.distanceSamples, seconds);
  shiftKeys(lap.speedSamples, seconds);
  shiftKeys(lap.stepSamples, seconds);
  shiftKeys(lap.activeEnergySamples, seconds);
  shiftKeys(lap.timeSamples, seconds);
  shiftKeys(lap.cadenceSamples, seconds);
  shiftKeys(lap.powerSamples, seconds);
  shiftKeys(lap.paceSamples, seconds);
  shiftKeys(lap.effortScoreSamples, seconds);
  shiftKeys(lap.estimatedEffortScoreSamples, seconds);
  shiftKeys(lap.physicalEffortSamples, seconds);
  shiftKeys(lap.runningStrideLengthSamples, seconds);
  shiftKeys(lap.runningGroundContactTimeSamples, seconds);
  shiftKeys(lap.runningVerticalOscillationSamples, seconds);
  shiftKeys(lap.stanceTimeBalanceSamples, seconds);
  shiftKeys(lap.leftRightBalanceSamples, seconds);
  shiftKeys(lap.leftTorqueEffectivenessSamples, seconds);
  shiftKeys(lap.rightTorqueEffectivenessSamples, seconds);
  shiftKeys(lap.leftPedalSmoothnessSamples, seconds);
  shiftKeys(lap.rightPedalSmoothnessSamples, seconds);
  return lap;
}

// The summary columns sessions, segments and laps share.
template <class Row, class Model>
void copySummaryColumns(Row& r, const Model& m) {
  r.startTime = m.startTime;
  r.endTime = m.endTime;
  r.notes = m.notes;
  r.triggerMethod = m.triggerMethod;
  r.durationSeconds = wholeSeconds(m.duration);
  r.caloriesTotal = m.caloriesTotal;
  r.totalDistance = m.totalDistance;
  r.paceAverage = m.paceAverage;
  r.altitudeAverage = m.altitudeAverage;
  r.altitudeMax = m.altitudeMax;
  r.altitudeMin = m.altitudeMin;
  r.ascentTotal = m.ascentTotal;
  r.descentTotal = m.descentTotal;
  r.cadenceAverage = m.cadenceAverage;
  r.cadenceMax = m.cadenceMax;
  r.speedMax = m.speedMax;
  r.speedAvg = m.speedAvg;
  r.powerAverage = m.powerAverage;
  r.powerMax = m.powerMax;
  r.stepsTotal = m.stepsTotal;
  r.stridesTotal = m.stridesTotal;
  r.strideLengthAverage = m.strideLengthAverage;
  r.hrAverage = m.hrAverage;
  r.hrMax = m.hrMax;
}

}  // namespace

TrainingSessionEntity fromModelSession(const TrainingSession& s) {
  TrainingSessionEntity r;
  r.id = s.id;
  r.type = lowerCased(s.type);
  r.integration = s.integration;
  r.day = dayText(s.date);
  copySummaryColumns(r, s);
  r.startTimeUtcOffset = s.startTimeUtcOffset;
  r.deviceId = s.device && s.device->id ? *s.device->id : kPlaceholderDeviceId;
  r.polarCardioLoad = s.polarCardioLoad;
  r.polarMuscleLoad = s.polarMuscleLoad;
  r.polarPerceivedLoad = s.polarPerceivedLoad;
  r.polarCardioLoadInterpretation = s.polarCardioLoadInterpretation;
  r.polarMuscleLoadInterpretation = s.polarMuscleLoadInterpretation;
  r.polarPerceivedLoadInterpretation = s.polarPerceivedLoadInterpretation;
  r.userRpe = s.userRpe;
  r.exerciseLoad = s.exerciseLoad;
  r.primaryBenefit = s.primaryBenefit;
  r.anaerobicTrainingEffect = s.anaerobicTrainingEffect;
  r.aerobicTrainingEffect = s.aerobicTrainingEffect;
  r.vo2Max = s.vo2Max;
  r.proteinPercentage = asReal(s.proteinPercentage);
  r.fatPercentage = asReal(s.fatPercentage);
  r.carbsPercentage = asReal(s.carbsPercentage);
  r.runningIndex = s.runningIndex;
  r.hrPaceFactor = s.hrPaceFactor;
  r.hrPowerFactor = s.hrPowerFactor;
  r.decoupling = s.decoupling;
  r.runningEconomy = s.runningEconomy;
  for (int k = 1; k <= 8; ++k) {
    std::optional<int64_t>* zones[] = {&r.hrZone1, &r.hrZone2, &r.hrZone3, &r.hrZone4,
                                       &r.hrZone5, &r.hrZone6, &r.hrZone7, &r.hrZone8};
    *zones[k - 1] = s.hrZone(k);
  }
  return r;
}

TrainingSessionSessionEntity fromModelSubSession(const TrainingSubSession& g, const std::string& sessionId) {
  TrainingSessionSessionEntity r;
  r.id = toStoredRowId(sessionId, g.id);
  r.sessionId = sessionId;
  r.type = g.type;
  copySummaryColumns(r, g);
  r.exerciseLoad = g.exerciseLoad;
  r.primaryBenefit = g.primaryBenefit;
  r.anaerobicTrainingEffect = g.anaerobicTrainingEffect;
  r.aerobicTrainingEffect = g.aerobicTrainingEffect;
  r.vo2Max = g.vo2Max;
  return r;
}

SessionLap fromModelLap(const std::string& sessionId, const Lap& l) {
  SessionLap r;
  r.id = toStoredRowId(sessionId, l.id);
  r.sessionId = sessionId;
  r.subSessionId = toStoredRowId(sessionId, l.subSessionId);
  r.type = lowerCased(l.type);
  copySummaryColumns(r, l);
  return r;
}

TrainingSession fromEntitySession(const TrainingSessionEntity& row) {
  auto missing = [&](const char* column) {
    return StateError("Missing value: training_sessions." + std::string(column) + " of session " + row.id);
  };
  if (!row.startTime) throw missing("start_time");
  if (!row.endTime) throw missing("end_time");
  if (!row.durationSeconds) throw missing("duration_seconds");
  const int64_t offset = row.startTimeUtcOffset.value_or(0);
  const DateTime start = toLocalSessionTime(*row.startTime, offset);
  TrainingSession s(row.id, lowerCased(row.type), row.integration, dateOnly(start), start,
                    toLocalSessionTime(*row.endTime, offset), std::chrono::seconds(*row.durationSeconds));
  s.startTimeUtcOffset = offset;
  s.storedTimeShift = offset;
  s.notes = row.notes.value_or("");
  s.triggerMethod = row.triggerMethod.value_or("");
  s.caloriesTotal = row.caloriesTotal.value_or(0);
  s.totalDistance = row.totalDistance.value_or(0);
  s.paceAverage = row.paceAverage.value_or(0);
  s.altitudeAverage = row.altitudeAverage.value_or(0);
  s.altitudeMax = row.altitudeMax.value_or(0);
  s.altitudeMin = row.altitudeMin.value_or(0);
  s.ascentTotal = row.ascentTotal.value_or(0);
  s.descentTotal = row.descentTotal.value_or(0);
  s.cadenceAverage = row.cadenceAverage.value_or(0);
  s.cadenceMax = row.cadenceMax.value_or(0);
  s.speedMax = row.speedMax.value_or(0);
  s.speedAvg = row.speedAvg.value_or(0);
  s.powerAverage = row.powerAverage.value_or(0);
  s.powerMax = row.powerMax.value_or(0);
  s.stepsTotal = row.stepsTotal.value_or(0);
  s.stridesTotal = row.stridesTotal.value_or(0);
  s.strideLengthAverage = row.strideLengthAverage.value_or(0);
  s.hrAverage = row.hrAverage.value_or(0);
  s.hrMax = row.hrMax.value_or(0);
  s.paceMax = 0;
  s.exerciseLoad = 0.0;
  s.aerobicTrainingEffect = 0;
  s.anaerobicTrainingEffect = 0;
  s.vo2Max = row.vo2Max;
  s.hrPaceFactor = row.hrPaceFactor;
  s.hrPowerFactor = row.hrPowerFactor;
  s.decoupling = row.decoupling;
  s.runningEconomy = row.runningEconomy;
  return s;
}

TrainingSession sessionInStoredTime(const TrainingSession& session) {
  if (!session.storedTimeShift) return session;
  TrainingSession s = session;
  s.storedTimeShift.reset();
  const int64_t back = -*session.storedTimeShift;
  if (back == 0) return s;
  s.startTime = toLocalSessionTime(s.startTime, back);
  s.endTime = toLocalSessionTime(s.endTime, back);
  for (auto& segment : s.sessions) {
    segment.startTime = toLocalSessionTime(segment.startTime, back);
    segment.endTime = toLocalSessionTime(segment.endTime, back);
    for (auto& lap : segment.laps) lap = lapShiftedBy(std::move(lap), back);
  }
  return s;
}

}  // namespace kestrun
