#pragma once
// One calendar day of activity from one source (Oura, Polar or Garmin): steps, energy, time at each
// intensity (seconds), MET minutes, heart rate, activity classes and sample series.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {

// One heart-rate sample of a day: its time and its value under a key named after the source
// ("oura.activity.hr_samples", "activity.hr_samples", "garmin.activity.hr_samples").
struct ActivityHrSample {
  DateTime time;
  std::string valueKey;
  double value = 0;
  bool operator==(const ActivityHrSample&) const = default;
};

struct DailyActivity {
  DateTime date;  // the day, as the source row stores it
  std::string integration;
  int64_t steps = 0;
  int64_t stepsTarget = 0;
  int64_t caloriesActive = 0;
  int64_t caloriesTotal = 0;
  int64_t caloriesTarget = 0;
  int64_t sedentaryMetMinutes = 0;
  int64_t restingTime = 0;
  int64_t nonWearTime = 0;
  int64_t mediumActivityTime = 0;
  int64_t mediumActivityMetMinutes = 0;
  int64_t highActivityMetMinutes = 0;
  int64_t highActivityTime = 0;
  int64_t lowActivityTime = 0;
  int64_t lowActivityMetMinutes = 0;
  int64_t activeTimeMinutes = 0;
  int64_t inactivityAlerts = 0;
  int64_t equivalentWalkingDistanceMeters = 0;
  int64_t targetMeters = 0;
  int64_t sedentaryTime = 0;
  double averageMetMinutes = 0;
  int64_t score = 0;  // 0 where the source has none
  std::optional<int64_t> averageHeartRate;
  std::optional<int64_t> maxHeartRate;
  std::optional<int64_t> minHeartRate;
  std::map<DateTime, int64_t> activityClasses;
  std::vector<std::map<DateTime, int64_t>> stepSamples;  // zero or one map
  std::vector<std::map<DateTime, double>> metSamples;    // zero or one map
  std::vector<ActivityHrSample> hrSamples;

  // The 31 plain keys ("date", "integration", "steps", …, "device_id" absent); dates as milliseconds since
  // the epoch, also inside the collections (map keys as their decimal text).
  Json toMap() const;
  // "domainType": "activity", then the same values under "activity."-prefixed keys (32 keys).
  Json toMapDomainPrefixed() const;
  std::string toJson() const;  // the JSON text of toMap()

  // Date (instant and time-zone kind), integration, the integer fields but activeTimeMinutes, the average
  // MET figure (numerically), the score and the activity classes; heart rate and samples take no part.
  bool operator==(const DailyActivity& other) const;
  size_t hash() const;  // the compared fields but the activity classes
  std::string toString() const;
};

}  // namespace kestrun

template <>
struct std::hash<kestrun::DailyActivity> {
  size_t operator()(const kestrun::DailyActivity& a) const noexcept { return a.hash(); }
};
