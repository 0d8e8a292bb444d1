// The map forms of Sleep: the plain map and its JSON text, the domain-prefixed map and its reader.
#include <nlohmann/json.hpp>

#include "core/common/data_points.h"
#include "core/features/sleep/domain/models/sleep_map_fields.h"
#include "core/features/sleep/domain/models/sleep_model.h"
#include "core/features/training/model/model_map_codec.h"
#include "core/kernel/clock.h"
#include "core/kernel/errors.h"

namespace kestrun {

namespace {

using Members = Json::object_t::Container;

// Appends members whose names are unique by construction, without ordered_json's linear duplicate search.
class MemberWriter {
 public:
  explicit MemberWriter(Json& map) : members_(static_cast<Members&>(map.get_ref<Json::object_t&>())) {}
  template <class V>
  void add(std::string key, V&& value) {
    members_.emplace_back(std::move(key), Json(std::forward<V>(value)));
  }
  template <class V>
  void add(std::string key, const std::optional<V>& value) {
    members_.emplace_back(std::move(key), value ? Json(*value) : Json(nullptr));
  }

 private:
  Members& members_;
};

Json millis(const DateTime& t) { return t.millisecondsSinceEpoch(); }

template <class V, class Encode>
Json sampleMap(const std::map<DateTime, V>& series, Encode encode) {
  Json out = Json::object();
  auto& members = static_cast<Members&>(out.get_ref<Json::object_t&>());
  members.reserve(series.size());
  for (const auto& [time, value] : series) members.emplace_back(time.toIso8601String(), encode(value));
  return out;
}
template <class V>
Json sampleMap(const std::map<DateTime, V>& series) {
  return sampleMap(series, [](V v) { return Json(v); });
}
Json phaseMap(const std::map<DateTime, SleepPhase>& hypnogram) {
  return sampleMap(hypnogram, [](SleepPhase p) { return Json(sleepPhasePosition(p)); });
}

Json deviceIdOf(const Sleep& s) { return s.device && s.device->id ? Json(*s.device->id) : Json(nullptr); }

// The fixed keys of the prefixed form, "data" to "end_time_from_midnight_hours", each after `p`.
void writeFields(const Sleep& s, const std::string& p, MemberWriter& w) {
  w.add(p + "data", s.data);
  w.add(p + "device_id", deviceIdOf(s));
  w.add(p + "integration", s.integration);
  w.add(p + "provider_key", s.providerKey());
  w.add(p + "provider_label", s.providerLabel());
  w.add(p + "id", s.id);
  w.add(p + "type", s.type);
  w.add(p + "date", millis(s.date));
  w.add(p + "start_time", millis(s.startTime));
  w.add(p + "end_time", millis(s.endTime));
  w.add(p + "duration", s.duration);
  w.add(p + "hr_average", s.hrAvg);
  w.add(p + "hr_max", s.hrMax);
  w.add(p + "hr_min", s.hrMin);
  w.add(p + "hrv_average", s.hrvAvg);
  w.add(p + "hrv_max", s.hrvMax);
  w.add(p + "hrv_min", s.hrvMin);
  w.add(p + "rem_sleep_duration", s.remDuration);
  w.add(p + "deep_sleep_duration", s.deepSleepDuration);
  w.add(p + "light_sleep_duration", s.lightSleepDuration);
  w.add(p + "unrecognized_sleep_duration", s.unrecognizedSleepDuration);
  w.add(p + "awake_duration", s.awakeDuration);
  w.add(p + "breathing_max", s.breathingMax);
  w.add(p + "breathing_min", s.breathingMin);
  w.add(p + "breathing_average", s.breathingAvg);
  w.add(p + "sleep_score", s.sleepScore);
  w.add(p + "readiness_score", s.readinessScore);
  w.add(p + "hr_samples", sampleMap(s.hrSamples));
  w.add(p + "hrv_samples", sampleMap(s.hrvSamples));
  w.add(p + "breathing_samples", sampleMap(s.breathingSamples));
  w.add(p + "hypnogram", phaseMap(s.hypnogram));
  w.add(p + "spo2_samples", sampleMap(s.spo2Samples));
  w.add(p + "stress_samples", sampleMap(s.stressSamples));
  w.add(p + "stress_average", s.stressAvg);
  w.add(p + "stress_min", s.stressMin);
  w.add(p + "stress_max", s.stressMax);
  w.add(p + "unmeasurable_sleep_duration", s.unmeasurableSleepDuration);
  w.add(p + "total_nap_duration", s.totalNapDuration);
  w.add(p + "start_time_offset_in_seconds", s.startTimeOffsetInSeconds);
  w.add(p + "total_time_in_bed", s.totalTimeInBed);
  w.add(p + "garmin_sleep_score_duration", s.sleepScoreDuration);
  w.add(p + "garmin_sleep_score_stress", s.sleepScoreStress);
  w.add(p + "garmin_sleep_score_awake_count", s.sleepScoreAwakeCount);
  w.add(p + "garmin_sleep_score_rem_percentage", s.sleepScoreRemPercentage);
  w.add(p + "garmin_sleep_score_restlessness", s.sleepScoreRestlessness);
  w.add(p + "garmin_sleep_score_light_percentage", s.sleepScoreLightPercentage);
  w.add(p + "garmin_sleep_score_deep_percentage", s.sleepScoreDeepPercentage);
  w.add(p + "latency", s.latency);
  w.add(p + "weekday", s.weekday);
  w.add(p + "weekday_number", s.weekdayNumber);
  w.add(p + "start_time_from_midnight_minutes", s.startTimeFromMidnightMinutes);
  w.add(p + "start_time_from_midnight_seconds", s.startTimeFromMidnightSeconds);
  w.add(p + "end_time_from_midnight_minutes", s.endTimeFromMidnightMinutes);
  w.add(p + "end_time_from_midnight_seconds", s.endTimeFromMidnightSeconds);
  w.add(p + "start_time_from_midnight_hours", s.startTimeFromMidnightHours);
  w.add(p + "end_time_from_midnight_hours", s.endTimeFromMidnightHours);
}

// A prefixed sample map read back leniently: a value that is no map gives an empty series, an entry whose
// key is no date-time is dropped, a value of the wrong kind throws TypeError.
template <class V, class Convert>
std::map<DateTime, V> lenientSampleMap(const sleep_map::PrefixedReader& read, std::string_view column,
                                       Convert convert) {
  std::map<DateTime, V> out;
  const Json* value = read.value(column);
  if (!value || !value->is_object()) return out;
  for (const auto& [name, v] : value->items()) {
    const auto time = DateTime::tryParse(name);
    if (!time) continue;
    out.insert_or_assign(*time, convert(v, read.key(column)));
  }
  return out;
}

int integerSample(const Json& v, const std::string& key) {
  if (!v.is_number_integer() && !v.is_number_unsigned())
    throw TypeError("\"" + key + "\" holds a sample that is not an integer: " + v.dump());
  return v.get<int>();
}
double realSample(const Json& v, const std::string& key) {
  if (!v.is_number()) throw TypeError("\"" + key + "\" holds a sample that is not a number: " + v.dump());
  return v.get<double>();
}
SleepPhase phaseSample(const Json& v, const std::string& key) {
  const auto phase = sleepPhaseFromPosition(integerSample(v, key));
  if (!phase) throw TypeError("\"" + key + "\" holds a phase outside 0-3: " + v.dump());
  return *phase;
}

}  // namespace

namespace sleep_map {

const Json* PrefixedReader::value(std::string_view column) const {
  const auto& object = map_.get_ref<const Json::object_t&>();
  const auto it = object.find(key(column));
  return it == object.end() || it->second.is_null() ? nullptr : &it->second;
}

std::optional<int64_t> PrefixedReader::integer(std::string_view column) const {
  const Json* v = value(column);
  if (!v) return std::nullopt;
  if (v->is_number_integer() || v->is_number_unsigned()) return v->get<int64_t>();
  if (v->is_number_float()) return static_cast<int64_t>(v->get<double>());
  throw TypeError("\"" + key(column) + "\" must be a number, got " + v->dump());
}

int64_t PrefixedReader::requiredInteger(std::string_view column) const {
  const auto v = integer(column);
  if (!v) throw TypeError("\"" + key(column) + "\" must be a number, got nothing");
  return *v;
}

std::optional<double> PrefixedReader::real(std::string_view column) const {
  const Json* v = value(column);
  if (!v) return std::nullopt;
  if (!v->is_number()) throw TypeError("\"" + key(column) + "\" must be a number, got " + v->dump());
  return v->get<double>();
}

std::optional<std::string> PrefixedReader::text(std::string_view column) const {
  const Json* v = value(column);
  if (!v) return std::nullopt;
  if (!v->is_string()) throw TypeError("\"" + key(column) + "\" must be text, got " + v->dump());
  return v->get<std::string>();
}

std::optional<std::string> PrefixedReader::textForm(std::string_view column) const {
  const Json* v = value(column);
  if (!v) return std::nullopt;
  return v->is_string() ? v->get<std::string>() : v->dump();
}

DateTime PrefixedReader::dateValue(std::string_view column) const {
  const Json* v = value(column);
  if (v)
    if (auto t = attemptToParseDateValue(*v)) return *t;
  return clock().now();
}

void readSharedFields(Sleep& s, const PrefixedReader& r) {
  if (const Json* data = r.value("data")) s.data = *data;
  s.providerKeyOverride = r.textForm("provider_key");
  s.providerLabelOverride = r.textForm("provider_label");
  s.id = r.text("id").value_or("");
  s.type = r.text("type").value_or("");
  s.date = r.dateValue("date");
  s.startTime = r.dateValue("start_time");
  s.endTime = r.dateValue("end_time");
  s.duration = r.integerOrZero("duration");
  s.hrAvg = r.integerOrZero("hr_average");
  s.hrMin = r.integer("hr_min");
  s.hrvAvg = r.integerOrZero("hrv_average");
  s.hrvMax = r.integerOrZero("hrv_max");
  s.hrvMin = r.integer("hrv_min");
  s.remDuration = r.integer("rem_sleep_duration");
  s.deepSleepDuration = r.integer("deep_sleep_duration");
  s.lightSleepDuration = r.integer("light_sleep_duration");
  s.unrecognizedSleepDuration = r.integer("unrecognized_sleep_duration");
  s.awakeDuration = r.integer("awake_duration");
  s.breathingMax = r.real("breathing_max");
  s.breathingMin = r.real("breathing_min");
  s.breathingAvg = r.real("breathing_average");
  s.sleepScore = r.integer("sleep_score");
  s.readinessScore = r.integer("readiness_score");
  s.stressAvg = r.integer("stress_average");
  s.stressMin = r.integer("stress_min");
  s.stressMax = r.integer("stress_max");
  s.unmeasurableSleepDuration = r.integer("unmeasurable_sleep_duration");
  s.totalNapDuration = r.integer("total_nap_duration");
  s.startTimeOffsetInSeconds = r.integer("start_time_offset_in_seconds");
  s.totalTimeInBed = r.integer("total_time_in_bed");
  s.sleepScoreDuration = r.text("garmin_sleep_score_duration");
  s.sleepScoreStress = r.text("garmin_sleep_score_stress");
  s.sleepScoreAwakeCount = r.text("garmin_sleep_score_awake_count");
  s.sleepScoreRemPercentage = r.text("garmin_sleep_score_rem_percentage");
  s.sleepScoreRestlessness = r.text("garmin_sleep_score_restlessness");
  s.sleepScoreLightPercentage = r.text("garmin_sleep_score_light_percentage");
  s.sleepScoreDeepPercentage = r.text("garmin_sleep_score_deep_percentage");
  s.latency = r.integer("latency");
  s.weekday = r.text("weekday").value_or("");
  s.weekdayNumber = static_cast<int>(r.integerOrZero("weekday_number"));
}

}  // namespace sleep_map

Json Sleep::toMap() const {
  Json m = Json::object();
  MemberWriter w(m);
  w.add("data", data);
  w.add("integration", integration);
  w.add("id", id);
  w.add("type", type);
  w.add("date", millis(date));
  w.add("start_time", millis(startTime));
  w.add("end_time", millis(endTime));
  w.add("duration", duration);
  w.add("hr_average", hrAvg);
  w.add("hr_max", hrMax);
  w.add("hr_min", hrMin);
  w.add("hrv_average", hrvAvg);
  w.add("hrv_max", hrvMax);
  w.add("hrv_min", hrvMin);
  w.add("integration_data", integrationData);
  w.add("unrecognized_sleep_duration", unrecognizedSleepDuration);
  w.add("rem_sleep_duration", remDuration);
  w.add("deep_sleep_duration", deepSleepDuration);
  w.add("light_sleep_duration", lightSleepDuration);
  w.add("awake_duration", awakeDuration);
  w.add("breathing_max", breathingMax);
  w.add("breathing_min", breathingMin);
  w.add("breathing_average", breathingAvg);
  w.add("sleep_score", sleepScore);
  w.add("readiness_score", readinessScore);
  w.add("hr_samples", sampleMap(hrSamples));
  w.add("hrv_samples", sampleMap(hrvSamples));
  w.add("breathing_samples", sampleMap(breathingSamples));
  w.add("hypnogram", phaseMap(hypnogram));
  w.add("spo2_samples", sampleMap(spo2Samples));
  w.add("stress_samples", sampleMap(stressSamples));
  w.add("stress_avg", stressAvg);
  w.add("stress_min", stressMin);
  w.add("stress_max", stressMax);
  w.add("unmeasurable_sleep_duration", unmeasurableSleepDuration);
  w.add("total_nap_duration", totalNapDuration);
  w.add("start_time_offset_in_seconds", startTimeOffsetInSeconds);
  w.add("total_time_in_bed", totalTimeInBed);
  w.add("sleep_score_duration", sleepScoreDuration);
  w.add("sleep_score_stress", sleepScoreStress);
  w.add("sleep_score_awake_count", sleepScoreAwakeCount);
  w.add("sleep_score_rem_percentage", sleepScoreRemPercentage);
  w.add("sleep_score_restlessness", sleepScoreRestlessness);
  w.add("sleep_score_light_percentage", sleepScoreLightPercentage);
  w.add("sleep_score_deep_percentage", sleepScoreDeepPercentage);
  w.add("latency", latency);
  w.add("device_id", deviceIdOf(*this));
  w.add("provider_key", providerKey());
  w.add("provider_label", providerLabel());
  w.add("weekday", weekday);
  w.add("weekday_number", weekdayNumber);
  w.add("start_time_from_midnight_minutes", startTimeFromMidnightMinutes);
  w.add("start_time_from_midnight_seconds", startTimeFromMidnightSeconds);
  w.add("end_time_from_midnight_minutes", endTimeFromMidnightMinutes);
  w.add("end_time_from_midnight_seconds", endTimeFromMidnightSeconds);
  w.add("start_time_from_midnight_hours", startTimeFromMidnightHours);
  w.add("end_time_from_midnight_hours", endTimeFromMidnightHours);
  return m;
}

std::string Sleep::toJson() const { return model_codec::toJsonText(toMap()); }

Json Sleep::toMapDomainPrefixed() const {
  Json m = Json::object();
  {
    MemberWriter w(m);
    w.add("domainType", "sleep");
    writeFields(*this, "sleep.", w);
  }
  if (integrationData && integrationData->is_object())
    for (const auto& [key, value] : integrationData->items()) m["sleep." + key] = value;
  m.erase("sleep.calendar_date");
  m["sleep.calendar_date"] = sleepCalendarDateString(date);
  return m;
}

Sleep Sleep::fromDomainPrefixedMap(const Json& map) {
  if (!map.is_object()) throw TypeError("A sleep map must be a map, got " + map.dump());
  const sleep_map::PrefixedReader r(map, "sleep.");
  Sleep s;
  sleep_map::readSharedFields(s, r);
  if (const Json* device = r.value("device_id")) {
    if (!device->is_number_integer() && !device->is_number_unsigned())
      throw TypeError("\"sleep.device_id\" must be an integer, got " + device->dump());
    s.deviceId = device->dump();
    Device d;
    d.id = device->get<int64_t>();
    s.device = d;
  }
  s.integration = r.text("integration").value_or("");
  s.hrMax = r.integer("hr_max");
  s.startTimeFromMidnightMinutes = r.requiredInteger("start_time_from_midnight_minutes");
  s.startTimeFromMidnightSeconds = r.requiredInteger("start_time_from_midnight_seconds");
  s.endTimeFromMidnightMinutes = r.requiredInteger("end_time_from_midnight_minutes");
  s.endTimeFromMidnightSeconds = r.requiredInteger("end_time_from_midnight_seconds");
  s.startTimeFromMidnightHours = r.requiredInteger("start_time_from_midnight_hours");
  s.endTimeFromMidnightHours = r.requiredInteger("end_time_from_midnight_hours");
  s.hrSamples = lenientSampleMap<int>(r, "hr_samples", integerSample);
  s.hrvSamples = lenientSampleMap<int>(r, "hrv_samples", integerSample);
  s.breathingSamples = lenientSampleMap<double>(r, "breathing_samples", realSample);
  s.hypnogram = lenientSampleMap<SleepPhase>(r, "hypnogram", phaseSample);
  s.spo2Samples = lenientSampleMap<int>(r, "spo2_samples", integerSample);
  s.stressSamples = lenientSampleMap<int>(r, "stress_samples", integerSample);
  return s;
}

}  // namespace kestrun
