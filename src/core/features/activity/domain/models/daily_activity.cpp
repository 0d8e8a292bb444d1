#include "core/features/activity/domain/models/daily_activity.h"

#include <array>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/common/json_text.h"
#include "core/common/keyed_map.h"
#include "core/common/optional_json.h"
#include "core/features/training/model/model_hash.h"

namespace kestrun {

namespace {

// (plain key, prefixed key) in the maps' order.
constexpr std::array<KeyPair, 31> kKeys = {{
    {"date", "activity.date"},
    {"integration", "activity.integration"},
    {"steps", "activity.steps"},
    {"steps_target", "activity.steps_target"},
    {"calories_active", "activity.calories_active"},
    {"calories_total", "activity.calories_total"},
    {"calories_target", "activity.calories_target"},
    {"sedentary_met_minutes", "activity.sedentary_met_minutes"},
    {"resting_time", "activity.resting_time"},
    {"non_wear_time", "activity.non_wear_time"},
    {"medium_activity_time", "activity.medium_activity_time"},
    {"medium_activity_met_minutes", "activity.medium_activity_met_minutes"},
    {"high_activity_met_minutes", "activity.high_activity_met_minutes"},
    {"high_activity_time", "activity.high_activity_time"},
    {"low_activity_time", "activity.low_activity_time"},
    {"low_activity_met_minutes", "activity.low_activity_met_minutes"},
    {"inactivity_alerts", "activity.inactivity_alerts"},
    {"equivalent_walking_distance_meters", "activity.equivalent_walking_distance_meters"},
    {"target_meters", "activity.target_meters"},
    {"sedentary_time", "activity.sedentary_time"},
    {"average_met_minutes", "activity.average_met_minutes"},
    {"score", "activity.score"},
    {"activity_classes", "activity.activity_classes"},
    {"step_samples", "activity.step_samples"},
    {"met_samples", "activity.met_samples"},
    {"hr_samples", "activity.hr_samples"},
    {"hr_average", "activity.daily_hr_average"},
    {"hr_max", "activity.daily_hr_max"},
    {"hr_min", "activity.daily_hr_min"},
    {"active_time_minutes", "activity.active_time_minutes"},
    {"device_id", "activity.device_id"},
}};

template <class V>
Json timedMap(const std::map<DateTime, V>& map) {
  Json out = Json::object();
  for (const auto& [time, value] : map) out[std::to_string(time.millisecondsSinceEpoch())] = value;
  return out;
}

template <class V>
Json timedMaps(const std::vector<std::map<DateTime, V>>& maps) {
  Json out = Json::array();
  for (const auto& m : maps) out.push_back(timedMap(m));
  return out;
}

// The 31 values in key order.
std::array<Json, 31> values(const DailyActivity& a) {
  Json hr = Json::array();
  for (const auto& s : a.hrSamples)
    hr.push_back(Json{{"time", s.time.millisecondsSinceEpoch()}, {s.valueKey, s.value}});
  return {a.date.millisecondsSinceEpoch(),
          a.integration,
          a.steps,
          a.stepsTarget,
          a.caloriesActive,
          a.caloriesTotal,
          a.caloriesTarget,
          a.sedentaryMetMinutes,
          a.restingTime,
          a.nonWearTime,
          a.mediumActivityTime,
          a.mediumActivityMetMinutes,
          a.highActivityMetMinutes,
          a.highActivityTime,
          a.lowActivityTime,
          a.lowActivityMetMinutes,
          a.inactivityAlerts,
          a.equivalentWalkingDistanceMeters,
          a.targetMeters,
          a.sedentaryTime,
          a.averageMetMinutes,
          a.score,
          timedMap(a.activityClasses),
          timedMaps(a.stepSamples),
          timedMaps(a.metSamples),
          std::move(hr),
          orNull(a.averageHeartRate),
          orNull(a.maxHeartRate),
          orNull(a.minHeartRate),
          a.activeTimeMinutes,
          nullptr};
}

std::string optionalText(const std::optional<int64_t>& v) { return v ? std::to_string(*v) : "null"; }

}  // namespace

Json DailyActivity::toMap() const {
  auto v = values(*this);
  return keyedMap(kKeys, v);
}

Json DailyActivity::toMapDomainPrefixed() const {
  auto v = values(*this);
  return keyedMap(kKeys, v, "activity");
}

std::string DailyActivity::toJson() const { return toMap().dump(); }

bool DailyActivity::operator==(const DailyActivity& o) const {
  return date == o.date && integration == o.integration && steps == o.steps && stepsTarget == o.stepsTarget &&
         caloriesActive == o.caloriesActive && caloriesTotal == o.caloriesTotal && caloriesTarget == o.caloriesTarget &&
         sedentaryMetMinutes == o.sedentaryMetMinutes && restingTime == o.restingTime && nonWearTime == o.nonWearTime &&
         mediumActivityTime == o.mediumActivityTime && mediumActivityMetMinutes == o.mediumActivityMetMinutes &&
         highActivityMetMinutes == o.highActivityMetMinutes && highActivityTime == o.highActivityTime &&
         lowActivityTime == o.lowActivityTime && lowActivityMetMinutes == o.lowActivityMetMinutes &&
         inactivityAlerts == o.inactivityAlerts &&
         equivalentWalkingDistanceMeters == o.equivalentWalkingDistanceMeters && targetMeters == o.targetMeters &&
         sedentaryTime == o.sedentaryTime && averageMetMinutes == o.averageMetMinutes && score == o.score &&
         activityClasses == o.activityClasses;
}

size_t DailyActivity::hash() const {
  FieldHasher h;
  h.add(date).add(integration);
  for (int64_t v : {steps, stepsTarget, caloriesActive, caloriesTotal, caloriesTarget, sedentaryMetMinutes, restingTime,
                    nonWearTime, mediumActivityTime, mediumActivityMetMinutes, highActivityMetMinutes, highActivityTime,
                    lowActivityTime, lowActivityMetMinutes, inactivityAlerts, equivalentWalkingDistanceMeters,
                    targetMeters, sedentaryTime, score})
    h.add(v);
  return h.add(averageMetMinutes).value();
}

std::string DailyActivity::toString() const {
  std::string out = "DailyActivity(date: " + date.toString();
  auto add = [&out](const char* name, const std::string& value) { out += std::string(", ") + name + ": " + value; };
  add("integration", integration);
  const std::pair<const char*, int64_t> counts[] = {
      {"steps", steps},
      {"stepsTarget", stepsTarget},
      {"caloriesActive", caloriesActive},
      {"caloriesTotal", caloriesTotal},
      {"caloriesTarget", caloriesTarget},
      {"sedentaryMetMinutes", sedentaryMetMinutes},
      {"restingTime", restingTime},
      {"nonWearTime", nonWearTime},
      {"mediumActivityTime", mediumActivityTime},
      {"mediumActivityMetMinutes", mediumActivityMetMinutes},
      {"highActivityMetMinutes", highActivityMetMinutes},
      {"highActivityTime", highActivityTime},
      {"lowActivityTime", lowActivityTime},
      {"lowActivityMetMinutes", lowActivityMetMinutes},
      {"inactivityAlerts", inactivityAlerts},
      {"equivalentWalkingDistanceMeters", equivalentWalkingDistanceMeters},
      {"targetMeters", targetMeters},
      {"sedentaryTime", sedentaryTime},
  };
  for (const auto& [name, value] : counts) add(name, std::to_string(value));
  add("averageMetMinutes", realToText(averageMetMinutes));
  add("score", std::to_string(score));
  std::string classes = "{";
  for (const auto& [time, value] : activityClasses) {
    if (classes.size() > 1) classes += ", ";
    classes += time.toString() + ": " + std::to_string(value);
  }
  add("activityClasses", classes + "}");
  add("averageHeartRate", optionalText(averageHeartRate));
  add("maxHeartRate", optionalText(maxHeartRate));
  add("minHeartRate", optionalText(minHeartRate));
  return out + ")";
}

}  // namespace kestrun
