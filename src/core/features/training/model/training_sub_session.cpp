#include "core/features/training/model/training_sub_session.h"

#include <nlohmann/json.hpp>

#include "core/features/training/model/model_hash.h"
#include "core/features/training/model/model_map_codec.h"
#include "core/kernel/errors.h"

namespace kestrun {

using namespace model_codec;

TrainingSubSession TrainingSubSession::copyWith(std::vector<Lap> newLaps) const { return copyWith(std::move(newLaps), {}); }

TrainingSubSession TrainingSubSession::copyWith(std::vector<Lap> newLaps, const TrainingSubSessionChanges& c) const {
  TrainingSubSession s = *this;
  s.laps = std::move(newLaps);
#define KESTRUN_TAKE(field) \
  if (c.field) s.field = *c.field;
  KESTRUN_TAKE(id)
  KESTRUN_TAKE(sessionId)
  KESTRUN_TAKE(startTime)
  KESTRUN_TAKE(endTime)
  KESTRUN_TAKE(duration)
  KESTRUN_TAKE(caloriesTotal)
  KESTRUN_TAKE(totalDistance)
  KESTRUN_TAKE(speedAvg)
  KESTRUN_TAKE(speedMax)
  KESTRUN_TAKE(cadenceAverage)
  KESTRUN_TAKE(cadenceMax)
  KESTRUN_TAKE(powerAverage)
  KESTRUN_TAKE(powerMax)
  KESTRUN_TAKE(hrAverage)
  KESTRUN_TAKE(hrMax)
  KESTRUN_TAKE(altitudeAverage)
  KESTRUN_TAKE(altitudeMax)
  KESTRUN_TAKE(altitudeMin)
#undef KESTRUN_TAKE
  return s;
}

namespace {

// The plain entries; "date" only when `withDate`, laps by `lapForm`.
template <class LapForm>
void writeEntries(const TrainingSubSession& s, Json& m, const std::string& prefix, bool withDate, LapForm&& lapForm) {
  auto key = [&](const char* k) { return prefix + k; };
  m[key("id")] = s.id;
  m[key("session_id")] = s.sessionId;
  m[key("type")] = s.type;
  if (withDate) m[key("date")] = toMillis(s.startTime);
  m[key("start_time")] = toMillis(s.startTime);
  m[key("end_time")] = toMillis(s.endTime);
  m[key("cadence_average")] = s.cadenceAverage;
  m[key("distance")] = s.totalDistance;
  m[key("distance_units")] = s.distanceUnits;
  m[key("duration")] = toWholeSeconds(s.duration);
  m[key("duration_units")] = s.durationUnits;
  m[key("calories")] = s.caloriesTotal;
  m[key("pace_average")] = s.paceAverage;
  m[key("altitude_average")] = s.altitudeAverage;
  m[key("altitude_max")] = s.altitudeMax;
  m[key("altitude_min")] = s.altitudeMin;
  m[key("ascent_total")] = s.ascentTotal;
  m[key("descent_total")] = s.descentTotal;
  m[key("cadence_max")] = s.cadenceMax;
  m[key("pace_max")] = s.paceMax;
  m[key("speed_max")] = s.speedMax;
  m[key("speed_avg")] = s.speedAvg;
  m[key("notes")] = s.notes;
  m[key("power_average")] = s.powerAverage;
  m[key("trigger_method")] = s.triggerMethod;
  m[key("power_max")] = s.powerMax;
  m[key("steps_total")] = s.stepsTotal;
  m[key("strides_total")] = s.stridesTotal;
  m[key("stride_length_average")] = s.strideLengthAverage;
  m[key("hr_average")] = s.hrAverage;
  m[key("hr_max")] = s.hrMax;
  Json laps = Json::array();
  for (const auto& l : s.laps) laps.push_back(lapForm(l));
  m[key("laps")] = std::move(laps);
  m[key("training_effect")] = s.exerciseLoad;
  m[key("aerobic_training_effect")] = s.aerobicTrainingEffect;
  m[key("anaerobic_training_effect")] = s.anaerobicTrainingEffect;
  m[key("primary_benefit")] = s.primaryBenefit;
  m[key("hr_duration_in_zones")] = zoneDurationsToJson(s.hrDurationInZones);
  m[key("pace_percentage_in_zones")] = zoneSharesToJson(s.pacePercentageInZones);
  m[key("pace_duration_in_zones")] = zoneDurationsToJson(s.paceDurationInZones);
}

}  // namespace

Json TrainingSubSession::toMap() const {
  Json m = Json::object();
  writeEntries(*this, m, "", true, [](const Lap& l) { return l.toMap(); });
  return m;
}

std::string TrainingSubSession::toJson() const { return toJsonText(toMap()); }

Json TrainingSubSession::toMapDomainPrefixed(const std::string& integration) const {
  Json m = Json::object();
  m["domainType"] = "training";
  m["id"] = id;
  writeEntries(*this, m, "training.", false, [&](const Lap& l) { return l.toMapDomainPrefixed(integration); });
  return m;
}

TrainingSubSession TrainingSubSession::fromMap(const Json& map) {
  requireObject(map, "sport segment");
  TrainingSubSession s(textOr(map, "id"), requiredUtcMillis(map, "start_time"), requiredUtcMillis(map, "end_time"),
                       std::chrono::seconds(requiredInt(map, "duration")));
  s.sessionId = textOr(map, "session_id");
  s.type = textOr(map, "type");
  s.distanceUnits = textOr(map, "distance_units");
  s.durationUnits = textOr(map, "duration_units");
  s.notes = textOr(map, "notes");
  s.triggerMethod = textOr(map, "trigger_method");
  s.primaryBenefit = textOr(map, "primary_benefit");

  s.cadenceAverage = numberOr(map, "cadence_average");
  s.totalDistance = numberOr(map, "distance");
  s.paceAverage = numberOr(map, "pace_average");
  s.altitudeAverage = numberOr(map, "altitude_average");
  s.altitudeMax = numberOr(map, "altitude_max");
  s.altitudeMin = numberOr(map, "altitude_min");
  s.ascentTotal = numberOr(map, "ascent_total");
  s.descentTotal = numberOr(map, "descent_total");
  s.cadenceMax = numberOr(map, "cadence_max");
  s.speedMax = numberOr(map, "speed_max");
  s.speedAvg = numberOr(map, "speed_avg");
  s.paceMax = numberOr(map, "pace_max");
  s.powerAverage = numberOr(map, "power_average");
  s.powerMax = numberOr(map, "power_max");
  s.strideLengthAverage = numberOr(map, "stride_length_average");
  s.exerciseLoad = numberOr(map, "training_effect");
  s.aerobicTrainingEffect = numberOr(map, "aerobic_training_effect");
  s.anaerobicTrainingEffect = numberOr(map, "anaerobic_training_effect");

  s.caloriesTotal = truncatedIntOr(map, "calories");
  s.stepsTotal = truncatedIntOr(map, "steps_total");
  s.stridesTotal = truncatedIntOr(map, "strides_total");
  s.hrAverage = truncatedIntOr(map, "hr_average");
  s.hrMax = truncatedIntOr(map, "hr_max");

  const Json* laps = present(map, "laps");
  if (!laps || !laps->is_array()) throw FormatError("\"laps\" must be a list of maps");
  s.laps.reserve(laps->size());
  for (const auto& l : *laps) s.laps.push_back(Lap::fromMap(l));

  s.hrDurationInZones = readZoneDurations(map, "hr_duration_in_zones");
  s.paceDurationInZones = readZoneDurations(map, "pace_duration_in_zones");
  s.pacePercentageInZones = readZoneShares(map, "pace_percentage_in_zones");
  return s;
}

bool TrainingSubSession::hasPositionSamples() const {
  for (const auto& l : laps)
    if (!l.positionSamples.empty()) return true;
  return false;
}

PositionSeries TrainingSubSession::positionSamples() const {
  PositionSeries out;
  for (const auto& l : laps)
    for (const auto& [t, p] : l.positionSamples) out.insert(t, p);
  return out;
}

bool TrainingSubSession::operator==(const TrainingSubSession& o) const {
  if (this == &o) return true;
  return id == o.id && sessionId == o.sessionId && type == o.type && startTime == o.startTime &&
         endTime == o.endTime && cadenceAverage == o.cadenceAverage && totalDistance == o.totalDistance &&
         distanceUnits == o.distanceUnits && duration == o.duration && durationUnits == o.durationUnits &&
         caloriesTotal == o.caloriesTotal && paceAverage == o.paceAverage && altitudeAverage == o.altitudeAverage &&
         altitudeMax == o.altitudeMax && altitudeMin == o.altitudeMin && ascentTotal == o.ascentTotal &&
         descentTotal == o.descentTotal && cadenceMax == o.cadenceMax && speedMax == o.speedMax &&
         speedAvg == o.speedAvg && notes == o.notes && powerAverage == o.powerAverage &&
         triggerMethod == o.triggerMethod && powerMax == o.powerMax && stepsTotal == o.stepsTotal &&
         stridesTotal == o.stridesTotal && strideLengthAverage == o.strideLengthAverage &&
         hrAverage == o.hrAverage && hrMax == o.hrMax && laps == o.laps &&
         hrDurationInZones == o.hrDurationInZones && pacePercentageInZones == o.pacePercentageInZones &&
         paceDurationInZones == o.paceDurationInZones;
}

size_t TrainingSubSession::hashCode() const {
  FieldHasher h;
  h.add(id).add(sessionId).add(type).add(startTime).add(endTime).add(cadenceAverage).add(totalDistance);
  h.add(distanceUnits).add(duration).add(durationUnits).add(caloriesTotal).add(paceAverage);
  h.add(altitudeAverage).add(altitudeMax).add(altitudeMin).add(ascentTotal).add(descentTotal).add(cadenceMax);
  h.add(speedMax).add(speedAvg).add(notes).add(powerAverage).add(triggerMethod).add(powerMax).add(stepsTotal);
  h.add(stridesTotal).add(strideLengthAverage).add(hrAverage).add(hrMax);
  for (const auto& l : laps) h.add(l.hashCode());
  h.add(hrDurationInZones.contentHash()).add(pacePercentageInZones.contentHash());
  h.add(paceDurationInZones.contentHash());
  return h.value();
}

std::string TrainingSubSession::toString() const {
  std::string s = "TrainingSubSession(";
  bool first = true;
  auto f = [&](const char* name, const std::string& v) {
    if (!first) s += ", ";
    first = false;
    s += std::string(name) + ": " + v;
  };
  f("id", id);
  f("sessionId", sessionId);
  f("type", type);
  f("startTime", startTime.toString());
  f("endTime", endTime.toString());
  f("cadenceAverage", realText(cadenceAverage));
  f("totalDistance", realText(totalDistance));
  f("distanceUnits", distanceUnits);
  f("duration", durationText(duration));
  f("durationUnits", durationUnits);
  f("caloriesTotal", std::to_string(caloriesTotal));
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
  std::string lapsText = "[";
  for (size_t i = 0; i < laps.size(); ++i) lapsText += (i ? ", " : "") + laps[i].toString();
  f("laps", lapsText + "]");
  return s + ")";
}

}  // namespace kestrun
