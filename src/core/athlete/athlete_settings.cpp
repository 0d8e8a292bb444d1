#include "core/athlete/athlete_settings.h"

#include <nlohmann/json.hpp>

#include "core/common/json_fields.h"
#include "core/common/json_text.h"
#include "core/common/optional_json.h"
#include "core/kernel/errors.h"

namespace kestrun {
namespace {

using json_fields::present;
constexpr auto readWhole = json_fields::optionalWhole;
constexpr auto readReal = json_fields::optionalNumber;
constexpr auto readText = json_fields::optionalText;

template <class Zone>
std::vector<Zone> readZoneList(const Json* list, const std::string& what) {
  std::vector<Zone> out;
  if (!list) return out;
  if (!list->is_array()) throw TypeError("\"" + what + "\" must be a list of zones");
  for (const auto& z : *list) out.push_back(Zone::fromMap(z));
  return out;
}

template <class Zone>
InsertionOrderedMap<std::vector<Zone>> readPerSport(const Json& map, const char* key) {
  InsertionOrderedMap<std::vector<Zone>> out;
  const Json* m = present(map, key);
  if (!m) return out;
  if (!m->is_object()) throw TypeError(std::string("\"") + key + "\" must be a map");
  for (const auto& [sport, list] : m->items())
    out.set(sport, readZoneList<Zone>(list.is_null() ? nullptr : &list, std::string(key) + "." + sport));
  return out;
}

template <class E>
E readEnumStrict(const Json& map, const char* key, E fallback) {
  const Json* v = present(map, key);
  if (!v) return fallback;
  if (!v->is_string()) throw TypeError(std::string("\"") + key + "\" must be text");
  const auto& name = v->get_ref<const std::string&>();
  auto parsed = fromName<E>(name);
  if (!parsed) throw ArgumentError(std::string("No enum value with that name: \"") + name + "\" (" + key + ")");
  return *parsed;
}

template <class Zone>
Json zoneList(const std::vector<Zone>& zones) {
  Json list = Json::array();
  for (const auto& z : zones) list.push_back(z.toMap());
  return list;
}

template <class Zone>
Json perSportMap(const InsertionOrderedMap<std::vector<Zone>>& m) {
  Json out = Json::object();
  for (const auto& [sport, zones] : m) out[sport] = zoneList(zones);
  return out;
}

template <class T>
void apply(std::optional<T>& field, const Settable<T>& change) {
  if (change) field = *change;
}

template <class Zone>
size_t hashZones(size_t h, const std::vector<Zone>& zones) {
  h = hashCombine(h, zones.size());
  for (const auto& z : zones) h = hashCombine(h, z.hash());
  return h;
}

template <class Zone>
size_t hashPerSport(size_t h, const InsertionOrderedMap<std::vector<Zone>>& m) {
  // Order-free, as equality compares key by key.
  size_t sum = m.size();
  for (const auto& [sport, zones] : m) sum += hashZones(std::hash<std::string>()(sport), zones);
  return hashCombine(h, sum);
}

template <class T>
size_t hashOptional(const std::optional<T>& v) {
  return v ? hashCombine(1, std::hash<T>()(*v)) : 0;
}

}  // namespace

std::vector<HeartRateZone> AthleteSettings::getDefaultHeartRateZones() {
  return {{"Zone 1", 0, 117}, {"Zone 2", 118, 135}, {"Zone 3", 136, 153}, {"Zone 4", 154, 171}, {"Zone 5", 172, 180}};
}

std::vector<PaceZone> AthleteSettings::getDefaultPaceZones(SpeedUnit unit) {
  if (unit == SpeedUnit::miles)
    return {{"Zone 1", 11.25, 12.83}, {"Zone 2", 9.67, 11.25}, {"Zone 3", 8.83, 9.67}, {"Zone 4", 8.0, 8.83},
            {"Zone 5", 6.42, 8.0}};
  return {{"Zone 1", 7.47, 6.07}, {"Zone 2", 6.08, 5.02}, {"Zone 3", 5.03, 4.17}, {"Zone 4", 4.18, 3.44},
          {"Zone 5", 3.45, 0.1}};
}

std::vector<PowerZone> AthleteSettings::getDefaultPowerZones() {
  return {{"Z1 Active Recovery", 0, 55}, {"Z2 Endurance", 56, 75}, {"Z3 Tempo", 76, 90},
          {"Z4 Threshold", 91, 105},     {"Z5 VO2 Max", 106, 120}, {"Z6 Anaerobic", 121, 150},
          {"Z7 Neuromuscular", 151, 200}, {"SS Sweet Spot", 84, 97}};
}

AthleteSettings AthleteSettings::defaultSettings() {
  AthleteSettings s;
  s.heartRateZones = getDefaultHeartRateZones();
  s.paceZones = getDefaultPaceZones(SpeedUnit::meters);
  s.powerZones = getDefaultPowerZones();
  return s;
}

AthleteSettings AthleteSettings::fromMap(const Json& map) {
  if (!map.is_object()) throw TypeError("Athlete settings must be a map");
  AthleteSettings s;
  static_cast<Versionable&>(s) = Versionable::parseVersion(map);
  s.heartRateZones = readZoneList<HeartRateZone>(present(map, "heartRateZones"), "heartRateZones");
  s.paceZones = readZoneList<PaceZone>(present(map, "paceZones"), "paceZones");
  s.powerZones = readZoneList<PowerZone>(present(map, "powerZones"), "powerZones");
  s.maxHeartRate = readWhole(map, "maxHeartRate").value_or(180);
  s.ftp = readWhole(map, "ftp").value_or(250);
  s.weightKg = readReal(map, "weightKg").value_or(70.0);
  s.speedUnit = readEnumStrict(map, "speedUnit", SpeedUnit::meters);
  s.sessionSpecificHeartRateZones = readPerSport<HeartRateZone>(map, "sessionSpecificHeartRateZones");
  s.sessionSpecificPaceZones = readPerSport<PaceZone>(map, "sessionSpecificPaceZones");
  s.sessionSpecificPowerZones = readPerSport<PowerZone>(map, "sessionSpecificPowerZones");
  if (const Json* v = present(map, "onboardingCompleted")) {
    if (!v->is_boolean()) throw TypeError("\"onboardingCompleted\" must be a boolean");
    s.onboardingCompleted = v->get<bool>();
  }
  s.acuteLoadMetric = readText(map, "acuteLoadMetric");
  s.chronicLoadMetric = readText(map, "chronicLoadMetric");
  s.ftpa = readWhole(map, "ftpa");
  s.lthr = readWhole(map, "lthr");
  s.restingHeartRate = readWhole(map, "restingHeartRate");
  s.birthYear = readWhole(map, "birthYear");
  s.vo2max = readReal(map, "vo2max");
  s.heightCm = readReal(map, "heightCm");
  s.gender = readEnumStrict(map, "gender", AthleteGender::male);
  return s;
}

Json AthleteSettings::toMap() const {
  Json m = Json::object();
  m["heartRateZones"] = zoneList(heartRateZones);
  m["paceZones"] = zoneList(paceZones);
  m["powerZones"] = zoneList(powerZones);
  m["maxHeartRate"] = maxHeartRate;
  m["ftp"] = ftp;
  m["weightKg"] = weightKg;
  m["speedUnit"] = std::string(toName(speedUnit));
  m["sessionSpecificHeartRateZones"] = perSportMap(sessionSpecificHeartRateZones);
  m["sessionSpecificPaceZones"] = perSportMap(sessionSpecificPaceZones);
  m["sessionSpecificPowerZones"] = perSportMap(sessionSpecificPowerZones);
  m["onboardingCompleted"] = onboardingCompleted;
  m["acuteLoadMetric"] = orNull(acuteLoadMetric);
  m["chronicLoadMetric"] = orNull(chronicLoadMetric);
  m["ftpa"] = orNull(ftpa);
  m["lthr"] = orNull(lthr);
  m["vo2max"] = orNull(vo2max);
  m["gender"] = std::string(toName(gender));
  m["heightCm"] = orNull(heightCm);
  m["restingHeartRate"] = orNull(restingHeartRate);
  m["birthYear"] = orNull(birthYear);
  appendVersionTo(m);
  return m;
}

AthleteSettings AthleteSettings::copyWith(const Changes& c) const {
  AthleteSettings s = *this;
  if (c.heartRateZones) s.heartRateZones = *c.heartRateZones;
  if (c.paceZones) s.paceZones = *c.paceZones;
  if (c.powerZones) s.powerZones = *c.powerZones;
  if (c.maxHeartRate) s.maxHeartRate = *c.maxHeartRate;
  if (c.ftp) s.ftp = *c.ftp;
  if (c.weightKg) s.weightKg = *c.weightKg;
  if (c.speedUnit) s.speedUnit = *c.speedUnit;
  if (c.sessionSpecificPowerZones) s.sessionSpecificPowerZones = *c.sessionSpecificPowerZones;
  if (c.onboardingCompleted) s.onboardingCompleted = *c.onboardingCompleted;
  if (c.acuteLoadMetric) s.acuteLoadMetric = c.acuteLoadMetric;
  if (c.chronicLoadMetric) s.chronicLoadMetric = c.chronicLoadMetric;
  apply(s.ftpa, c.ftpa);
  apply(s.lthr, c.lthr);
  apply(s.vo2max, c.vo2max);
  if (c.gender) s.gender = *c.gender;
  apply(s.restingHeartRate, c.restingHeartRate);
  apply(s.birthYear, c.birthYear);
  if (c.updatedAt) s.updatedAt = c.updatedAt;
  if (c.createdAt) s.createdAt = c.createdAt;
  return s;
}

bool AthleteSettings::operator==(const AthleteSettings& o) const {
  return heartRateZones == o.heartRateZones && paceZones == o.paceZones && powerZones == o.powerZones &&
         maxHeartRate == o.maxHeartRate && ftp == o.ftp && weightKg == o.weightKg && speedUnit == o.speedUnit &&
         sessionSpecificHeartRateZones == o.sessionSpecificHeartRateZones &&
         sessionSpecificPaceZones == o.sessionSpecificPaceZones &&
         sessionSpecificPowerZones == o.sessionSpecificPowerZones && onboardingCompleted == o.onboardingCompleted &&
         acuteLoadMetric == o.acuteLoadMetric && chronicLoadMetric == o.chronicLoadMetric && ftpa == o.ftpa &&
         lthr == o.lthr && vo2max == o.vo2max && gender == o.gender && heightCm == o.heightCm &&
         restingHeartRate == o.restingHeartRate && birthYear == o.birthYear;
}

size_t AthleteSettings::hash() const {
  size_t h = 0xA7;
  h = hashZones(h, heartRateZones);
  h = hashZones(h, paceZones);
  h = hashZones(h, powerZones);
  h = hashCombine(h, std::hash<int64_t>()(maxHeartRate));
  h = hashCombine(h, std::hash<int64_t>()(ftp));
  h = hashCombine(h, std::hash<double>()(weightKg + 0.0));
  h = hashCombine(h, static_cast<size_t>(speedUnit));
  h = hashPerSport(h, sessionSpecificHeartRateZones);
  h = hashPerSport(h, sessionSpecificPaceZones);
  h = hashPerSport(h, sessionSpecificPowerZones);
  h = hashCombine(h, onboardingCompleted);
  h = hashCombine(h, hashOptional(acuteLoadMetric));
  h = hashCombine(h, hashOptional(chronicLoadMetric));
  h = hashCombine(h, hashOptional(ftpa));
  h = hashCombine(h, hashOptional(lthr));
  h = hashCombine(h, vo2max ? std::hash<double>()(*vo2max + 0.0) : 0);
  h = hashCombine(h, static_cast<size_t>(gender));
  h = hashCombine(h, heightCm ? std::hash<double>()(*heightCm + 0.0) : 0);
  h = hashCombine(h, hashOptional(restingHeartRate));
  return hashCombine(h, hashOptional(birthYear));
}

}  // namespace kestrun
