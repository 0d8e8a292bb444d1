#include "core/features/training/model/lap.h"

#include <nlohmann/json.hpp>

#include "core/features/training/model/model_hash.h"
#include "core/features/training/model/model_map_codec.h"

namespace kestrun {

using namespace model_codec;

Lap Lap::copyWith(const LapChanges& c) const {
  Lap l = *this;
#define KESTRUN_TAKE(field) \
  if (c.field) l.field = *c.field;
  KESTRUN_TAKE(id)
  KESTRUN_TAKE(subSessionId)
  KESTRUN_TAKE(sessionId)
  KESTRUN_TAKE(hrSamples)
  KESTRUN_TAKE(altitudeSamples)
  KESTRUN_TAKE(positionSamples)
  KESTRUN_TAKE(distanceSamples)
  KESTRUN_TAKE(speedSamples)
  KESTRUN_TAKE(timeSamples)
  KESTRUN_TAKE(cadenceSamples)
  KESTRUN_TAKE(powerSamples)
  KESTRUN_TAKE(paceSamples)
  KESTRUN_TAKE(startTime)
  KESTRUN_TAKE(endTime)
  KESTRUN_TAKE(duration)
  KESTRUN_TAKE(cadenceAverage)
  KESTRUN_TAKE(cadenceMax)
  KESTRUN_TAKE(totalDistance)
  KESTRUN_TAKE(paceAverage)
  KESTRUN_TAKE(paceMax)
  KESTRUN_TAKE(paceMin)
  KESTRUN_TAKE(altitudeAverage)
  KESTRUN_TAKE(altitudeMax)
  KESTRUN_TAKE(altitudeMin)
  KESTRUN_TAKE(speedMax)
  KESTRUN_TAKE(speedAvg)
  KESTRUN_TAKE(powerAverage)
  KESTRUN_TAKE(powerMax)
  KESTRUN_TAKE(hrAverage)
  KESTRUN_TAKE(hrMax)
  KESTRUN_TAKE(effortScoreSamples)
  KESTRUN_TAKE(runningStrideLengthSamples)
  KESTRUN_TAKE(runningGroundContactTimeSamples)
  KESTRUN_TAKE(runningVerticalOscillationSamples)
  KESTRUN_TAKE(stanceTimeBalanceSamples)
  KESTRUN_TAKE(leftRightBalanceSamples)
  KESTRUN_TAKE(leftTorqueEffectivenessSamples)
  KESTRUN_TAKE(rightTorqueEffectivenessSamples)
  KESTRUN_TAKE(leftPedalSmoothnessSamples)
  KESTRUN_TAKE(rightPedalSmoothnessSamples)
#undef KESTRUN_TAKE
  return l;
}

namespace {

// Writes the 58 entries, each key with `prefix` in front.
void writeEntries(const Lap& l, Json& m, const std::string& prefix) {
  auto key = [&](const char* k) { return prefix + k; };
  m[key("id")] = l.id;
  m[key("sub_session_id")] = l.subSessionId;
  m[key("session_id")] = l.sessionId;
  m[key("hr_samples")] = seriesToJson(l.hrSamples);
  m[key("altitude_samples")] = seriesToJson(l.altitudeSamples);
  m[key("position_samples")] = seriesToJson(l.positionSamples);
  m[key("distance_samples")] = seriesToJson(l.distanceSamples);
  m[key("speed_samples")] = seriesToJson(l.speedSamples);
  m[key("step_samples")] = seriesToJson(l.stepSamples);
  m[key("active_energy_samples")] = seriesToJson(l.activeEnergySamples);
  m[key("time_samples")] = seriesToJson(l.timeSamples);
  m[key("cadence_samples")] = seriesToJson(l.cadenceSamples);
  m[key("power_samples")] = seriesToJson(l.powerSamples);
  m[key("pace_samples")] = seriesToJson(l.paceSamples);
  m[key("start_time")] = toMillis(l.startTime);
  m[key("end_time")] = toMillis(l.endTime);
  m[key("type")] = l.type;
  m[key("cadence_average")] = l.cadenceAverage;
  m[key("distance")] = l.totalDistance;
  m[key("distance_units")] = l.distanceUnits;
  m[key("duration")] = toWholeSeconds(l.duration);
  m[key("duration_units")] = l.durationUnits;
  m[key("calories")] = l.caloriesTotal;
  m[key("pace_average")] = l.paceAverage;
  m[key("altitude_average")] = l.altitudeAverage;
  m[key("altitude_max")] = l.altitudeMax;
  m[key("altitude_min")] = l.altitudeMin;
  m[key("ascent_total")] = l.ascentTotal;
  m[key("descent_total")] = l.descentTotal;
  m[key("cadence_max")] = l.cadenceMax;
  m[key("speed_max")] = l.speedMax;
  m[key("speed_avg")] = l.speedAvg;
  m[key("notes")] = l.notes;
  m[key("power_average")] = l.powerAverage;
  m[key("trigger_method")] = l.triggerMethod;
  m[key("power_max")] = l.powerMax;
  m[key("steps_total")] = l.stepsTotal;
  m[key("strides_total")] = l.stridesTotal;
  m[key("stride_length_average")] = l.strideLengthAverage;
  m[key("hr_average")] = l.hrAverage;
  m[key("hr_max")] = l.hrMax;
  m[key("hr_percentage_in_zones")] = zoneSharesToJson(l.hrPercentageInZones);
  m[key("hr_duration_in_zones")] = zoneDurationsToJson(l.hrDurationInZones);
  m[key("pace_max")] = l.paceMax;
  m[key("pace_min")] = l.paceMin;
  m[key("pace_duration_in_zones")] = zoneDurationsToJson(l.paceDurationInZones);
  m[key("effort_score_samples")] = seriesToJson(l.effortScoreSamples);
  m[key("estimated_effort_score_samples")] = seriesToJson(l.estimatedEffortScoreSamples);
  m[key("physical_effort_samples")] = seriesToJson(l.physicalEffortSamples);
  m[key("running_stride_length_samples")] = seriesToJson(l.runningStrideLengthSamples);
  m[key("running_ground_contact_time_samples")] = seriesToJson(l.runningGroundContactTimeSamples);
  m[key("running_vertical_oscillation_samples")] = seriesToJson(l.runningVerticalOscillationSamples);
  m[key("stance_time_balance_samples")] = seriesToJson(l.stanceTimeBalanceSamples);
  m[key("left_right_balance_samples")] = seriesToJson(l.leftRightBalanceSamples);
  m[key("left_torque_effectiveness_samples")] = seriesToJson(l.leftTorqueEffectivenessSamples);
  m[key("right_torque_effectiveness_samples")] = seriesToJson(l.rightTorqueEffectivenessSamples);
  m[key("left_pedal_smoothness_samples")] = seriesToJson(l.leftPedalSmoothnessSamples);
  m[key("right_pedal_smoothness_samples")] = seriesToJson(l.rightPedalSmoothnessSamples);
}

}  // namespace

Json Lap::toMap() const {
  Json m = Json::object();
  writeEntries(*this, m, "");
  return m;
}

std::string Lap::toJson() const { return toJsonText(toMap()); }

Json Lap::toMapDomainPrefixed(const std::string&) const {
  Json m = Json::object();
  m["domainType"] = "training";
  m["id"] = id;
  writeEntries(*this, m, "training.");
  return m;
}

Lap Lap::fromMap(const Json& map) {
  requireObject(map, "lap");
  Lap l(textOr(map, "id"), requiredUtcMillis(map, "start_time"), requiredUtcMillis(map, "end_time"),
        std::chrono::seconds(requiredInt(map, "duration")));
  l.subSessionId = textOr(map, "sub_session_id");
  l.sessionId = textOr(map, "session_id");
  l.type = textOr(map, "type");
  l.distanceUnits = textOr(map, "distance_units");
  l.durationUnits = textOr(map, "duration_units");
  l.notes = textOr(map, "notes");
  l.triggerMethod = textOr(map, "trigger_method");

  l.cadenceAverage = numberOr(map, "cadence_average");
  l.totalDistance = numberOr(map, "distance");
  l.paceAverage = numberOr(map, "pace_average");
  l.altitudeAverage = numberOr(map, "altitude_average");
  l.altitudeMax = numberOr(map, "altitude_max");
  l.altitudeMin = numberOr(map, "altitude_min");
  l.ascentTotal = numberOr(map, "ascent_total");
  l.descentTotal = numberOr(map, "descent_total");
  l.cadenceMax = numberOr(map, "cadence_max");
  l.speedMax = numberOr(map, "speed_max");
  l.speedAvg = numberOr(map, "speed_avg");
  l.powerAverage = numberOr(map, "power_average");
  l.powerMax = numberOr(map, "power_max");
  l.strideLengthAverage = numberOr(map, "stride_length_average");
  l.paceMax = numberOr(map, "pace_max");
  l.paceMin = numberOr(map, "pace_min");

  l.caloriesTotal = truncatedIntOr(map, "calories");
  l.stepsTotal = truncatedIntOr(map, "steps_total");
  l.stridesTotal = truncatedIntOr(map, "strides_total");
  l.hrAverage = truncatedIntOr(map, "hr_average");
  l.hrMax = truncatedIntOr(map, "hr_max");

  l.hrSamples = readIntSeries(map, "hr_samples");
  l.altitudeSamples = readRealSeries(map, "altitude_samples");
  l.positionSamples = readPositionSeries(map, "position_samples");
  l.distanceSamples = readRealSeries(map, "distance_samples");
  l.speedSamples = readRealSeries(map, "speed_samples");
  l.stepSamples = readIntSeries(map, "step_samples");
  l.activeEnergySamples = readRealSeries(map, "active_energy_samples");
  l.timeSamples = readIntSeries(map, "time_samples");
  l.cadenceSamples = readRealSeries(map, "cadence_samples");
  l.powerSamples = readRealSeries(map, "power_samples");
  l.paceSamples = readRealSeries(map, "pace_samples");
  l.effortScoreSamples = readRealSeries(map, "effort_score_samples");
  l.estimatedEffortScoreSamples = readRealSeries(map, "estimated_effort_score_samples");
  l.physicalEffortSamples = readRealSeries(map, "physical_effort_samples");
  l.runningStrideLengthSamples = readRealSeries(map, "running_stride_length_samples");
  l.runningGroundContactTimeSamples = readRealSeries(map, "running_ground_contact_time_samples");
  l.runningVerticalOscillationSamples = readRealSeries(map, "running_vertical_oscillation_samples");
  l.stanceTimeBalanceSamples = readRealSeries(map, "stance_time_balance_samples");
  l.leftRightBalanceSamples = readRealSeries(map, "left_right_balance_samples");
  l.leftTorqueEffectivenessSamples = readRealSeries(map, "left_torque_effectiveness_samples");
  l.rightTorqueEffectivenessSamples = readRealSeries(map, "right_torque_effectiveness_samples");
  l.leftPedalSmoothnessSamples = readRealSeries(map, "left_pedal_smoothness_samples");
  l.rightPedalSmoothnessSamples = readRealSeries(map, "right_pedal_smoothness_samples");

  l.hrPercentageInZones = readZoneShares(map, "hr_percentage_in_zones");
  l.hrDurationInZones = readZoneDurations(map, "hr_duration_in_zones");
  l.paceDurationInZones = readZoneDurations(map, "pace_duration_in_zones");
  return l;
}

bool Lap::operator==(const Lap& o) const {
  if (this == &o) return true;
  return id == o.id && subSessionId == o.subSessionId && sessionId == o.sessionId && hrSamples == o.hrSamples &&
         altitudeSamples == o.altitudeSamples && positionSamples == o.positionSamples &&
         distanceSamples == o.distanceSamples && speedSamples == o.speedSamples && timeSamples == o.timeSamples &&
         cadenceSamples == o.cadenceSamples && powerSamples == o.powerSamples && startTime == o.startTime &&
         endTime == o.endTime && type == o.type && cadenceAverage == o.cadenceAverage &&
         totalDistance == o.totalDistance && distanceUnits == o.distanceUnits && duration == o.duration &&
         durationUnits == o.durationUnits && caloriesTotal == o.caloriesTotal && paceAverage == o.paceAverage &&
         paceMax == o.paceMax && altitudeAverage == o.altitudeAverage && altitudeMax == o.altitudeMax &&
         altitudeMin == o.altitudeMin && ascentTotal == o.ascentTotal && descentTotal == o.descentTotal &&
         cadenceMax == o.cadenceMax && speedMax == o.speedMax && speedAvg == o.speedAvg && notes == o.notes &&
         powerAverage == o.powerAverage && triggerMethod == o.triggerMethod && powerMax == o.powerMax &&
         stepsTotal == o.stepsTotal && stridesTotal == o.stridesTotal &&
         strideLengthAverage == o.strideLengthAverage && hrAverage == o.hrAverage && hrMax == o.hrMax &&
         hrPercentageInZones == o.hrPercentageInZones && hrDurationInZones == o.hrDurationInZones &&
         paceSamples == o.paceSamples && paceMin == o.paceMin && paceDurationInZones == o.paceDurationInZones &&
         effortScoreSamples == o.effortScoreSamples && estimatedEffortScoreSamples == o.estimatedEffortScoreSamples &&
         physicalEffortSamples == o.physicalEffortSamples;
}

size_t Lap::hashCode() const {
  FieldHasher h;
  h.add(id).add(subSessionId).add(sessionId);
  h.add(hrSamples.contentHash()).add(altitudeSamples.contentHash()).add(positionSamples.contentHash());
  h.add(distanceSamples.contentHash()).add(speedSamples.contentHash()).add(timeSamples.contentHash());
  h.add(cadenceSamples.contentHash()).add(powerSamples.contentHash());
  h.add(startTime).add(endTime).add(type).add(cadenceAverage).add(totalDistance).add(distanceUnits);
  h.add(duration).add(durationUnits).add(caloriesTotal).add(paceAverage).add(paceMax);
  h.add(altitudeAverage).add(altitudeMax).add(altitudeMin).add(ascentTotal).add(descentTotal);
  h.add(cadenceMax).add(speedMax).add(speedAvg).add(notes).add(powerAverage).add(triggerMethod).add(powerMax);
  h.add(stepsTotal).add(stridesTotal).add(strideLengthAverage).add(hrAverage).add(hrMax);
  h.add(hrPercentageInZones.contentHash()).add(hrDurationInZones.contentHash()).add(paceSamples.contentHash());
  h.add(paceMin).add(paceDurationInZones.contentHash()).add(effortScoreSamples.contentHash());
  h.add(estimatedEffortScoreSamples.contentHash()).add(physicalEffortSamples.contentHash());
  return h.value();
}

std::string Lap::toString() const {
  std::string s = "Lap(id: " + id;
  auto f = [&](const char* name, const std::string& v) { s += std::string(", ") + name + ": " + v; };
  f("subSessionId", subSessionId);
  f("sessionId", sessionId);
  f("hrSamples", seriesText(hrSamples));
  f("altitudeSamples", seriesText(altitudeSamples));
  f("positionSamples", seriesText(positionSamples));
  f("distanceSamples", seriesText(distanceSamples));
  f("speedSamples", seriesText(speedSamples));
  f("timeSamples", seriesText(timeSamples));
  f("cadenceSamples", seriesText(cadenceSamples));
  f("powerSamples", seriesText(powerSamples));
  f("startTime", startTime.toString());
  f("endTime", endTime.toString());
  f("type", type);
  f("cadenceAverage", realText(cadenceAverage));
  f("totalDistance", realText(totalDistance));
  f("distanceUnits", distanceUnits);
  f("duration", durationText(duration));
  f("durationUnits", durationUnits);
  f("calories", std::to_string(caloriesTotal));
  f("paceAverage", realText(paceAverage));
  f("altitudeAverage", realText(altitudeAverage));
  f("altitudeMax", realText(altitudeMax));
  f("altitudeMin", realText(altitudeMin));
  f("ascentTotal", realText(ascentTotal));
  f("descentTotal", realText(descentTotal));
  f("cadenceMax", realText(cadenceMax));
  f("speedMax", realText(speedMax));
  f("speedAvg", realText(speedAvg));
  f("notes", notes);
  f("powerAverage", realText(powerAverage));
  f("triggerMethod", triggerMethod);
  f("powerMax", realText(powerMax));
  f("stepsTotal", std::to_string(stepsTotal));
  f("stridesTotal", std::to_string(stridesTotal));
  f("strideLengthAverage", realText(strideLengthAverage));
  f("hrAverage", std::to_string(hrAverage));
  f("hrMax", std::to_string(hrMax));
  f("hrPercentageInZones", zoneSharesText(hrPercentageInZones));
  f("hrDurationInZones", zoneDurationsText(hrDurationInZones));
  f("paceDurationInZones", zoneDurationsText(paceDurationInZones));
  f("effortScoreSamples", seriesText(effortScoreSamples));
  f("estimatedEffortScoreSamples", seriesText(estimatedEffortScoreSamples));
  f("physicalEffortSamples", seriesText(physicalEffortSamples));
  return s + ")";
}

}  // namespace kestrun
