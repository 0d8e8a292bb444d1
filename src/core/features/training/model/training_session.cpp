#include "core/features/training/model/training_session.h"

#include <nlohmann/json.hpp>

#include "core/common/optional_json.h"
#include "core/features/training/model/model_hash.h"
#include "core/features/training/model/model_map_codec.h"
#include "core/kernel/errors.h"

namespace kestrun {

using namespace model_codec;

namespace {

Json sampleValue(int64_t v) { return Json(v); }
Json sampleValue(double v) { return Json(v); }
Json sampleValue(const GeoPoint& p) {
  Json m = Json::object();
  m["lat"] = p.latitude;
  m["lng"] = p.longitude;
  return m;
}

// {time, value} maps of one lap series over every lap of every segment, in order.
template <class Pick>
Json sampleList(const TrainingSession& s, Pick&& pick) {
  Json out = Json::array();
  for (const auto& seg : s.sessions)
    for (const auto& lap : seg.laps)
      for (const auto& [t, v] : pick(lap)) {
        Json m = Json::object();
        auto& members = static_cast<Json::object_t::Container&>(m.get_ref<Json::object_t&>());
        members.emplace_back("time", std::to_string(t.millisecondsSinceEpoch()));
        members.emplace_back("value", sampleValue(v));
        out.push_back(std::move(m));
      }
  return out;
}

template <class Pick>
bool anyLap(const TrainingSession& s, Pick&& pick) {
  for (const auto& seg : s.sessions)
    for (const auto& lap : seg.laps)
      if (!pick(lap).empty()) return true;
  return false;
}

}  // namespace

std::optional<int64_t>& TrainingSession::hrZone(int k) {
  std::optional<int64_t>* zones[] = {&hrZone1, &hrZone2, &hrZone3, &hrZone4, &hrZone5, &hrZone6, &hrZone7, &hrZone8};
  return *zones[k - 1];
}
const std::optional<int64_t>& TrainingSession::hrZone(int k) const { return const_cast<TrainingSession*>(this)->hrZone(k); }
std::optional<int64_t>& TrainingSession::paceZone(int k) {
  std::optional<int64_t>* zones[] = {&paceZone1, &paceZone2, &paceZone3, &paceZone4, &paceZone5};
  return *zones[k - 1];
}
const std::optional<int64_t>& TrainingSession::paceZone(int k) const {
  return const_cast<TrainingSession*>(this)->paceZone(k);
}

TrainingSession TrainingSession::copyWith(const TrainingSessionChanges& c) const {
  TrainingSession s = *this;
#define KESTRUN_TAKE(field) \
  if (c.field) s.field = *c.field;
  KESTRUN_TAKE(id)
  KESTRUN_TAKE(type)
  KESTRUN_TAKE(startTime)
  KESTRUN_TAKE(endTime)
  KESTRUN_TAKE(duration)
  KESTRUN_TAKE(sessions)
  KESTRUN_TAKE(totalDistance)
  KESTRUN_TAKE(cadenceAverage)
  KESTRUN_TAKE(cadenceMax)
  KESTRUN_TAKE(altitudeAverage)
  KESTRUN_TAKE(altitudeMax)
  KESTRUN_TAKE(speedAvg)
  KESTRUN_TAKE(speedMax)
  KESTRUN_TAKE(powerAverage)
  KESTRUN_TAKE(powerMax)
  KESTRUN_TAKE(normalizedPower)
  KESTRUN_TAKE(hrAverage)
  KESTRUN_TAKE(hrMax)
  KESTRUN_TAKE(notes)
  KESTRUN_TAKE(device)
  KESTRUN_TAKE(sessionDevices)
  KESTRUN_TAKE(hrPaceFactor)
  KESTRUN_TAKE(hrPowerFactor)
  KESTRUN_TAKE(decoupling)
  KESTRUN_TAKE(runningEconomy)
#undef KESTRUN_TAKE
  return s;
}

Json TrainingSession::toMap() const {
  Json m = Json::object();
  m["id"] = id;
  m["type"] = type;
  m["integration"] = integration;
  Json segs = Json::array();
  for (const auto& seg : sessions) segs.push_back(seg.toMap());
  m["sessions"] = std::move(segs);
  m["date"] = toMillis(date);
  m["startTime"] = toMillis(startTime);
  m["endTime"] = toMillis(endTime);
  m["cadence_average"] = cadenceAverage;
  m["distance"] = totalDistance;
  m["distanceUnits"] = distanceUnits;
  m["duration"] = toWholeSeconds(duration);
  m["durationUnits"] = durationUnits;
  m["calories"] = caloriesTotal;
  m["pace_average"] = paceAverage;
  m["altitude_average"] = altitudeAverage;
  m["altitude_max"] = altitudeMax;
  m["altitude_min"] = altitudeMin;
  m["ascent_total"] = ascentTotal;
  m["descent_total"] = descentTotal;
  m["cadence_max"] = cadenceMax;
  m["speed_max"] = speedMax;
  m["speed_avg"] = speedAvg;
  m["notes"] = notes;
  m["power_average"] = powerAverage;
  m["trigger_method"] = triggerMethod;
  m["power_max"] = powerMax;
  m["steps_total"] = stepsTotal;
  m["strides_total"] = stridesTotal;
  m["stride_length_average"] = strideLengthAverage;
  m["hr_average"] = hrAverage;
  m["hr_max"] = hrMax;
  m["device"] = device ? device->toMap() : Json(nullptr);
  m["device_id"] = orNull(deviceId);
  if (sessionDevices) {
    Json links = Json::array();
    for (const auto& l : *sessionDevices) links.push_back(l.toMap());
    m["session_devices"] = std::move(links);
  } else {
    m["session_devices"] = nullptr;
  }
  m["cardio_load"] = orNull(polarCardioLoad);
  m["muscle_load"] = orNull(polarMuscleLoad);
  m["perceived_load"] = orNull(polarPerceivedLoad);
  m["cardio_load_interpretation"] = orNull(polarCardioLoadInterpretation);
  m["muscle_load_interpretation"] = orNull(polarMuscleLoadInterpretation);
  m["perceived_load_interpretation"] = orNull(polarPerceivedLoadInterpretation);
  m["user_rpe"] = orNull(userRpe);
  m["protein_percentage"] = orNull(proteinPercentage);
  m["fat_percentage"] = orNull(fatPercentage);
  m["carbs_percentage"] = orNull(carbsPercentage);
  m["running_index"] = orNull(runningIndex);
  m["hr_pace_factor"] = orNull(hrPaceFactor);
  m["hr_power_factor"] = orNull(hrPowerFactor);
  m["decoupling"] = orNull(decoupling);
  m["running_economy"] = orNull(runningEconomy);
  for (int k = 1; k <= 8; ++k) m["hr_zone_" + std::to_string(k)] = orNull(hrZone(k));
  m["training_effect"] = exerciseLoad.value_or(0.0);
  m["aerobic_training_effect"] = aerobicTrainingEffect;
  m["anaerobic_training_effect"] = anaerobicTrainingEffect;
  m["primary_benefit"] = primaryBenefit;
  m["pace_max"] = paceMax;
  m["hr_duration_in_zones"] = zoneDurationsToJson(hrDurationInZones);
  m["pace_percentage_in_zones"] = zoneSharesToJson(pacePercentageInZones);
  m["pace_duration_in_zones"] = zoneDurationsToJson(paceDurationInZones);
  for (int k = 1; k <= 5; ++k) m["pace_zone_" + std::to_string(k)] = orNull(paceZone(k));
  return m;
}

std::string TrainingSession::toJson() const { return toJsonText(toMap()); }

TrainingSession TrainingSession::fromMap(const Json& map) {
  requireObject(map, "training session");
  const std::string id = requiredText(map, "id");
  const DateTime date = requiredUtcMillis(map, "date");
  const std::string type = requiredText(map, "type");
  const std::string integration = requiredText(map, "integration");
  const Json* segs = present(map, "sessions");
  if (!segs || !segs->is_array()) throw FormatError("\"sessions\" must be a list of maps");
  std::vector<TrainingSubSession> sessions;
  sessions.reserve(segs->size());
  for (const auto& seg : *segs) sessions.push_back(TrainingSubSession::fromMap(seg));

  TrainingSession s(id, type, integration, date, requiredUtcMillis(map, "startTime"), requiredUtcMillis(map, "endTime"),
                    std::chrono::seconds(requiredInt(map, "duration")));
  s.sessions = std::move(sessions);
  s.cadenceAverage = requiredReal(map, "cadence_average");
  s.totalDistance = requiredReal(map, "distance");
  s.distanceUnits = requiredText(map, "distanceUnits");
  s.durationUnits = requiredText(map, "durationUnits");
  s.caloriesTotal = requiredInt(map, "calories");
  s.paceAverage = requiredReal(map, "pace_average");
  s.altitudeAverage = requiredReal(map, "altitude_average");
  s.altitudeMax = requiredReal(map, "altitude_max");
  s.altitudeMin = requiredReal(map, "altitude_min");
  s.ascentTotal = requiredReal(map, "ascent_total");
  s.descentTotal = requiredReal(map, "descent_total");
  s.cadenceMax = requiredReal(map, "cadence_max");
  s.speedMax = requiredReal(map, "speed_max");
  s.speedAvg = requiredReal(map, "speed_avg");
  s.notes = requiredText(map, "notes");
  s.powerAverage = requiredReal(map, "power_average");
  s.powerMax = requiredReal(map, "power_max");
  s.triggerMethod = requiredText(map, "trigger_method");
  s.stepsTotal = requiredInt(map, "steps_total");
  s.hrAverage = requiredInt(map, "hr_average");
  s.hrMax = requiredInt(map, "hr_max");

  s.stridesTotal = optionalInt(map, "strides_total").value_or(0);
  s.strideLengthAverage = optionalReal(map, "stride_length_average").value_or(0);
  if (const Json* d = present(map, "device")) s.device = Device::fromMap(*d);
  s.deviceId = model_codec::optionalText(map, "device_id");
  if (const Json* links = present(map, "session_devices")) {
    if (!links->is_array()) throw FormatError("\"session_devices\" must be a list of maps");
    std::vector<SessionDevice> list;
    for (const auto& l : *links) list.push_back(SessionDevice::fromMap(l));
    s.sessionDevices = std::move(list);
  }
  s.exerciseLoad = numberOr(map, "training_effect");
  s.aerobicTrainingEffect = numberOr(map, "aerobic_training_effect");
  s.anaerobicTrainingEffect = numberOr(map, "anaerobic_training_effect");
  s.primaryBenefit = textOr(map, "primary_benefit");
  s.paceMax = numberOr(map, "pace_max");
  s.hrDurationInZones = readZoneDurations(map, "hr_duration_in_zones");
  s.pacePercentageInZones = readZoneShares(map, "pace_percentage_in_zones");
  s.paceDurationInZones = readZoneDurations(map, "pace_duration_in_zones");
  for (int k = 1; k <= 8; ++k) s.hrZone(k) = optionalInt(map, ("hr_zone_" + std::to_string(k)).c_str());
  for (int k = 1; k <= 5; ++k) s.paceZone(k) = optionalInt(map, ("pace_zone_" + std::to_string(k)).c_str());
  s.hrPaceFactor = optionalNumber(map, "hr_pace_factor");
  s.hrPowerFactor = optionalNumber(map, "hr_power_factor");
  s.decoupling = optionalNumber(map, "decoupling");
  s.runningEconomy = optionalNumber(map, "running_economy");
  return s;
}

Json TrainingSession::toMapDomainPrefixed() const {
  const std::string p = integration + ".training.";
  Json m = Json::object();
  m["domainType"] = "training";
  m["id"] = id;
  m[p + "id"] = id;
  m[p + "type"] = type;
  m[p + "integration"] = integration;
  m["training.integration"] = integration;
  Json segs = Json::array();
  for (const auto& seg : sessions) segs.push_back(seg.toMapDomainPrefixed(integration));
  m[p + "sessions"] = std::move(segs);
  m[p + "date"] = toMillis(date);
  m[p + "start_time"] = toMillis(startTime);
  m[p + "end_time"] = toMillis(endTime);
  m[p + "cadence_average"] = cadenceAverage;
  m[p + "distance"] = totalDistance;
  m[p + "distance_units"] = distanceUnits;
  m[p + "duration"] = toWholeSeconds(duration);
  m[p + "duration_units"] = durationUnits;
  m[p + "calories"] = caloriesTotal;
  m[p + "pace_average"] = paceAverage;
  m[p + "altitude_average"] = altitudeAverage;
  m[p + "altitude_max"] = altitudeMax;
  m[p + "altitude_min"] = altitudeMin;
  m[p + "ascent_total"] = ascentTotal;
  m[p + "descent_total"] = descentTotal;
  m[p + "cadence_max"] = cadenceMax;
  m[p + "speed_max"] = speedMax;
  m[p + "speed_avg"] = speedAvg;
  m[p + "notes"] = notes;
  m[p + "power_average"] = powerAverage;
  m[p + "trigger_method"] = triggerMethod;
  m[p + "power_max"] = powerMax;
  m[p + "steps_total"] = stepsTotal;
  m[p + "strides_total"] = stridesTotal;
  m[p + "stride_length_average"] = strideLengthAverage;
  m[p + "hr_average"] = hrAverage;
  m[p + "hr_max"] = hrMax;
  m[p + "device"] = device ? device->toMap() : Json(nullptr);
  m[p + "device_id"] = orNull(deviceId);
  m["training.device_name"] = device ? Json(device->product) : Json(nullptr);
  m["training.device_manufacturer"] = device ? Json(device->manufacturer) : Json(nullptr);
  m["training.device_type"] = device ? Json(device->deviceType) : Json(nullptr);
  m["training.device_serial_number"] = device ? orNull(device->serialNumber) : Json(nullptr);
  m[p + "polar_cardio_load"] = orNull(polarCardioLoad);
  m[p + "polar_muscle_load"] = orNull(polarMuscleLoad);
  m[p + "polar_perceived_load"] = orNull(polarPerceivedLoad);
  m[p + "polar_cardio_load_interpretation"] = orNull(polarCardioLoadInterpretation);
  m[p + "polar_muscle_load_interpretation"] = orNull(polarMuscleLoadInterpretation);
  m[p + "polar_perceived_load_interpretation"] = orNull(polarPerceivedLoadInterpretation);
  m[p + "polar_rpe"] = orNull(userRpe);
  m[p + "protein_percentage"] = orNull(proteinPercentage);
  m[p + "fat_percentage"] = orNull(fatPercentage);
  m[p + "carbs_percentage"] = orNull(carbsPercentage);
  m[p + "polar_running_index"] = orNull(runningIndex);
  m[p + "hr_pace_factor"] = orNull(hrPaceFactor);
  m[p + "hr_power_factor"] = orNull(hrPowerFactor);
  m[p + "decoupling"] = orNull(decoupling);
  m[p + "running_economy"] = orNull(runningEconomy);
  for (int k = 1; k <= 8; ++k) m[p + "hr_zone_" + std::to_string(k)] = orNull(hrZone(k));
  m[p + "training_effect"] = exerciseLoad.value_or(0.0);
  m[p + "aerobic_training_effect"] = aerobicTrainingEffect;
  m[p + "anaerobic_training_effect"] = anaerobicTrainingEffect;
  m[p + "primary_benefit"] = primaryBenefit;
  m[p + "pace_max"] = paceMax;
  m[p + "hr_duration_in_zones"] = zoneDurationsToJson(hrDurationInZones);
  m[p + "pace_percentage_in_zones"] = zoneSharesToJson(pacePercentageInZones);
  m[p + "pace_duration_in_zones"] = zoneDurationsToJson(paceDurationInZones);
  for (int k = 1; k <= 5; ++k) m[p + "pace_zone_" + std::to_string(k)] = orNull(paceZone(k));
  m[p + "power_samples"] = sampleList(*this, [](const Lap& l) -> const RealSeries& { return l.powerSamples; });
  m[p + "hr_samples"] = sampleList(*this, [](const Lap& l) -> const IntSeries& { return l.hrSamples; });
  m[p + "altitude_samples"] = sampleList(*this, [](const Lap& l) -> const RealSeries& { return l.altitudeSamples; });
  m[p + "position_samples"] =
      sampleList(*this, [](const Lap& l) -> const PositionSeries& { return l.positionSamples; });
  m[p + "distance_samples"] = sampleList(*this, [](const Lap& l) -> const RealSeries& { return l.distanceSamples; });
  m[p + "speed_samples"] = sampleList(*this, [](const Lap& l) -> const RealSeries& { return l.speedSamples; });
  m[p + "time_samples"] = sampleList(*this, [](const Lap& l) -> const IntSeries& { return l.timeSamples; });
  m[p + "cadence_samples"] = sampleList(*this, [](const Lap& l) -> const RealSeries& { return l.cadenceSamples; });
  m[p + "pace_samples"] = sampleList(*this, [](const Lap& l) -> const RealSeries& { return l.paceSamples; });
  m[p + "effort_score_samples"] =
      sampleList(*this, [](const Lap& l) -> const RealSeries& { return l.effortScoreSamples; });
  m[p + "estimated_effort_score_samples"] =
      sampleList(*this, [](const Lap& l) -> const RealSeries& { return l.estimatedEffortScoreSamples; });
  m[p + "physical_effort_samples"] =
      sampleList(*this, [](const Lap& l) -> const RealSeries& { return l.physicalEffortSamples; });
  return m;
}

bool TrainingSession::hasPositionSamples() const {
  return anyLap(*this, [](const Lap& l) -> const PositionSeries& { return l.positionSamples; });
}
bool TrainingSession::hasPowerSamples() const {
  return anyLap(*this, [](const Lap& l) -> const RealSeries& { return l.powerSamples; });
}
bool TrainingSession::hasAltitudeSamples() const {
  return anyLap(*this, [](const Lap& l) -> const RealSeries& { return l.altitudeSamples; });
}
bool TrainingSession::hasDistanceSamples() const {
  return anyLap(*this, [](const Lap& l) -> const RealSeries& { return l.distanceSamples; });
}
bool TrainingSession::hasCadenceSamples() const {
  return anyLap(*this, [](const Lap& l) -> const RealSeries& { return l.cadenceSamples; });
}
bool TrainingSession::hasSpeedSamples() const {
  return anyLap(*this, [](const Lap& l) -> const RealSeries& { return l.speedSamples; });
}
bool TrainingSession::hasHrSamples() const {
  return anyLap(*this, [](const Lap& l) -> const IntSeries& { return l.hrSamples; });
}
bool TrainingSession::hasPaceSamples() const {
  return anyLap(*this, [](const Lap& l) -> const RealSeries& { return l.paceSamples; });
}
bool TrainingSession::hasTimeSamples() const {
  return anyLap(*this, [](const Lap& l) -> const IntSeries& { return l.timeSamples; });
}
bool TrainingSession::hasAnySamples() const {
  return hasHrSamples() || hasSpeedSamples() || hasPowerSamples() || hasCadenceSamples() || hasAltitudeSamples() ||
         hasPositionSamples() || hasDistanceSamples() || hasTimeSamples();
}

std::string TrainingSession::sessionType() const { return sessions.size() == 1 ? sessions.front().type : type; }

bool TrainingSession::operator==(const TrainingSession& o) const {
  if (this == &o) return true;
  return id == o.id && type == o.type && integration == o.integration && sessions == o.sessions &&
         startTime == o.startTime && endTime == o.endTime && cadenceAverage == o.cadenceAverage &&
         totalDistance == o.totalDistance && distanceUnits == o.distanceUnits && duration == o.duration &&
         durationUnits == o.durationUnits && caloriesTotal == o.caloriesTotal && paceAverage == o.paceAverage &&
         altitudeAverage == o.altitudeAverage && altitudeMax == o.altitudeMax && altitudeMin == o.altitudeMin &&
         ascentTotal == o.ascentTotal && descentTotal == o.descentTotal && cadenceMax == o.cadenceMax &&
         speedMax == o.speedMax && speedAvg == o.speedAvg && notes == o.notes && powerAverage == o.powerAverage &&
         triggerMethod == o.triggerMethod && powerMax == o.powerMax && stepsTotal == o.stepsTotal &&
         stridesTotal == o.stridesTotal && strideLengthAverage == o.strideLengthAverage &&
         hrAverage == o.hrAverage && hrMax == o.hrMax && device == o.device && deviceId == o.deviceId &&
         hrDurationInZones == o.hrDurationInZones && pacePercentageInZones == o.pacePercentageInZones &&
         paceDurationInZones == o.paceDurationInZones && exerciseLoad == o.exerciseLoad &&
         aerobicTrainingEffect == o.aerobicTrainingEffect && anaerobicTrainingEffect == o.anaerobicTrainingEffect &&
         primaryBenefit == o.primaryBenefit && polarCardioLoad == o.polarCardioLoad &&
         polarMuscleLoad == o.polarMuscleLoad && polarPerceivedLoad == o.polarPerceivedLoad &&
         polarCardioLoadInterpretation == o.polarCardioLoadInterpretation &&
         polarMuscleLoadInterpretation == o.polarMuscleLoadInterpretation &&
         polarPerceivedLoadInterpretation == o.polarPerceivedLoadInterpretation && userRpe == o.userRpe &&
         hrPaceFactor == o.hrPaceFactor && hrPowerFactor == o.hrPowerFactor && decoupling == o.decoupling &&
         runningEconomy == o.runningEconomy;
}

size_t TrainingSession::hashCode() const {
  FieldHasher h;
  h.add(id).add(type).add(integration);
  for (const auto& seg : sessions) h.add(seg.hashCode());
  h.add(startTime).add(endTime).add(cadenceAverage).add(totalDistance).add(distanceUnits).add(duration);
  h.add(durationUnits).add(caloriesTotal).add(paceAverage).add(altitudeAverage).add(altitudeMax).add(altitudeMin);
  h.add(ascentTotal).add(descentTotal).add(cadenceMax).add(speedMax).add(speedAvg).add(notes).add(powerAverage);
  h.add(triggerMethod).add(powerMax).add(stepsTotal).add(stridesTotal).add(strideLengthAverage).add(hrAverage);
  h.add(hrMax).add(device ? device->hashCode() : size_t{0x51ed27}).add(deviceId);
  h.add(hrDurationInZones.contentHash()).add(pacePercentageInZones.contentHash());
  h.add(paceDurationInZones.contentHash()).add(exerciseLoad).add(aerobicTrainingEffect);
  h.add(anaerobicTrainingEffect).add(primaryBenefit).add(polarCardioLoad).add(polarMuscleLoad);
  h.add(polarPerceivedLoad).add(polarCardioLoadInterpretation).add(polarMuscleLoadInterpretation);
  h.add(polarPerceivedLoadInterpretation).add(userRpe).add(hrPaceFactor).add(hrPowerFactor).add(decoupling);
  h.add(runningEconomy);
  return h.value();
}

std::string TrainingSession::toString() const {
  std::string s = "TrainingSession(id: " + id;
  auto f = [&](const char* name, const std::string& v) { s += std::string(", ") + name + ": " + v; };
  f("type", type);
  f("integration", integration);
  std::string segs = "[";
  for (size_t i = 0; i < sessions.size(); ++i) segs += (i ? ", " : "") + sessions[i].toString();
  f("sessions", segs + "]");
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
  f("device", device ? device->toString() : "null");
  return s + ")";
}

}  // namespace kestrun
