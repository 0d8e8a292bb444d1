#include "core/features/activity/data/queries/daily_activity_queries.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "core/common/date_helpers.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/garmin_apple_intervals_tables.h"
#include "core/data/database/tables/oura_polar_tables.h"
#include "core/data/duckdb/activity/activity_sample_reader.h"
#include "core/data/duckdb/heart_rate_samples.h"
#include "core/data/duckdb/sample_store_access.h"
#include "core/data/duckdb/step_met_samples.h"
#include "core/kernel/error_text.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

const ActivitySamplesData* bundleOf(const ActivitySamplesByDay* map, const DateTime& day) {
  if (!map) return nullptr;
  const auto it = map->find(day);
  return it == map->end() ? nullptr : &it->second;
}

std::vector<ActivityHrSample> hrList(const std::map<DateTime, int>& samples, const std::string& key) {
  std::vector<ActivityHrSample> out;
  out.reserve(samples.size());
  for (const auto& [time, bpm] : samples) out.push_back({time, key, static_cast<double>(bpm)});
  return out;
}

std::vector<ActivityHrSample> storedHr(const DateTime& from, const DateTime& to, const char* source,
                                       const std::string& key) {
  std::vector<ActivityHrSample> out;
  for (const auto& s : getHrSamplesForRange(from, to, source))
    if (s.hr) out.push_back({s.timestamp, key, static_cast<double>(*s.hr)});
  return out;
}

int64_t minutesOf(int64_t seconds) { return seconds / 60; }

}  // namespace

DailyActivity ouraSummaryToDailyActivity(const OuraActivity& row, bool getSamples,
                                         const std::vector<ActivityHrSample>* hrSamples,
                                         const ActivitySamplesData* duckDbSamples) {
  DailyActivity a;
  if (duckDbSamples && !(duckDbSamples->metSamples.empty() && duckDbSamples->activityClassSamples.empty() &&
                         duckDbSamples->stepSamples.empty() && duckDbSamples->hrSamples.empty())) {
    for (const auto& [t, c] : duckDbSamples->activityClassSamples) a.activityClasses.emplace(t, c);
    if (!duckDbSamples->metSamples.empty()) a.metSamples.push_back(duckDbSamples->metSamples);
  } else if (getSamples) {
    // One digit per five-minute slot from the day's local midnight.
    const DateTime midnight = dateOnly(row.day);
    for (size_t i = 0; i < row.class5min.size(); ++i) {
      const char c = row.class5min[i];
      if (c < '0' || c > '9') continue;
      a.activityClasses.emplace(midnight.add(std::chrono::minutes(5 * static_cast<int64_t>(i))), c - '0');
    }
  }
  a.date = row.day;
  a.integration = "oura";
  a.steps = row.steps;
  a.stepsTarget = row.targetMeters;  // Oura has no step target: the distance target stands here
  a.caloriesActive = row.activeCalories;
  a.caloriesTotal = row.totalCalories;
  a.caloriesTarget = row.targetCalories;
  a.sedentaryMetMinutes = row.sedentaryMetMinutes;
  a.restingTime = row.restingTime;
  a.nonWearTime = row.nonWearTime;
  a.mediumActivityTime = row.mediumActivityTime;
  a.mediumActivityMetMinutes = row.mediumActivityMetMinutes;
  a.highActivityMetMinutes = row.highActivityMetMinutes;
  a.highActivityTime = row.highActivityTime;
  a.lowActivityTime = row.lowActivityTime;
  a.lowActivityMetMinutes = row.lowActivityMetMinutes;
  a.inactivityAlerts = row.inactivityAlerts;
  a.equivalentWalkingDistanceMeters = row.equivalentWalkingDistanceMeters;
  a.targetMeters = row.targetMeters;
  a.sedentaryTime = row.sedentaryTime;
  a.averageMetMinutes = row.averageMetMinutes;
  a.score = row.score;
  a.averageHeartRate = row.averageHeartRate;
  a.maxHeartRate = row.maxHeartRate;
  a.minHeartRate = row.minHeartRate;
  a.activeTimeMinutes = minutesOf(row.lowActivityTime + row.mediumActivityTime + row.highActivityTime);
  if (hrSamples) a.hrSamples = *hrSamples;
  return a;
}

DailyActivity garminActivityToDailyActivity(const GarminDailyActivity& row, const ActivitySamplesData* duckDbSamples) {
  DailyActivity a;
  if (duckDbSamples) a.hrSamples = hrList(duckDbSamples->hrSamples, "garmin.activity.hr_samples");
  a.date = row.day;
  a.integration = "garmin";
  a.steps = row.steps;
  a.stepsTarget = row.stepsGoal;
  a.caloriesActive = row.activeKilocalories;
  a.caloriesTotal = row.activeKilocalories + row.bmrKilocalories;
  a.equivalentWalkingDistanceMeters = static_cast<int64_t>(row.distanceInMeters);
  a.activeTimeMinutes = minutesOf(row.activeTimeInSeconds);
  const auto heartRate = [](int64_t v) { return v >= 1 ? std::optional<int64_t>(v) : std::nullopt; };
  a.averageHeartRate = heartRate(row.averageHeartRateInBeatsPerMinute);
  a.maxHeartRate = heartRate(row.maxHeartRateInBeatsPerMinute);
  a.minHeartRate = heartRate(row.minHeartRateInBeatsPerMinute);
  return a;
}

std::vector<DailyActivity> getOuraActivitiesForRange(KestrunDatabase& db, const DateTime& start, const DateTime& end,
                                                     bool getSamples, const ActivitySamplesByDay* duckDbSamplesMap) {
  const auto rows = OuraTables(db).activitiesForRange(start, end);
  std::vector<DailyActivity> out;
  out.reserve(rows.size());
  if (!getSamples) {
    for (auto row : rows) {
      row.averageHeartRate = row.maxHeartRate = row.minHeartRate = std::nullopt;
      row.class5min.clear();
      row.metSamples.clear();
      out.push_back(ouraSummaryToDailyActivity(row, false));
    }
    return out;
  }
  // Read once for the range; every record of this query carries the same list.
  std::vector<ActivityHrSample> heartRate;
  try {
    heartRate = storedHr(start, end, "oura", "oura.activity.hr_samples");
  } catch (...) {
    getLogger().warning("Failed to get HR samples from DuckDB for Oura", errorTextForm(std::current_exception()));
  }
  for (const auto& row : rows)
    out.push_back(ouraSummaryToDailyActivity(row, true, &heartRate, bundleOf(duckDbSamplesMap, dateOnly(row.day))));
  return out;
}

std::vector<DailyActivity> getPolarDailyActivityForRange(KestrunDatabase& db, const DateTime& start,
                                                         const DateTime& end, bool getSamples,
                                                         const std::optional<std::vector<std::string>>& integrations,
                                                         const ActivitySamplesByDay* duckDbSamplesMap) {
  std::vector<DailyActivity> out;
  if (integrations && !integrations->empty() &&
      std::find(integrations->begin(), integrations->end(), "polar") == integrations->end())
    return out;
  for (const auto& row : PolarTables(db).activitiesForRange(start, end)) {
    DailyActivity a;
    const DateTime day = dateOnly(row.date);
    const DateTime dayEnd = day.add(std::chrono::hours(24)).subtract(std::chrono::milliseconds(1));
    const ActivitySamplesData* bundle = bundleOf(duckDbSamplesMap, day);
    if (bundle && !(bundle->metSamples.empty() && bundle->activityClassSamples.empty() &&
                    bundle->stepSamples.empty() && bundle->hrSamples.empty())) {
      if (!bundle->metSamples.empty()) a.metSamples.push_back(bundle->metSamples);
      if (!bundle->stepSamples.empty()) {
        std::map<DateTime, int64_t> steps(bundle->stepSamples.begin(), bundle->stepSamples.end());
        a.stepSamples.push_back(std::move(steps));
      }
      a.hrSamples = hrList(bundle->hrSamples, "activity.hr_samples");
    } else if (getSamples) {
      // Each reader answers nothing on any failure.
      try {
        std::map<DateTime, double> met;
        for (const auto& s : getMetSamplesForRange(day, dayEnd)) met[s.timestamp] = s.met;
        if (!met.empty()) a.metSamples.push_back(std::move(met));
      } catch (...) {
      }
      try {
        std::map<DateTime, int64_t> steps;
        for (const auto& s : getStepSamplesForRange(day, dayEnd)) steps[s.timestamp] = s.steps;
        if (!steps.empty()) a.stepSamples.push_back(std::move(steps));
      } catch (...) {
      }
      try {
        a.hrSamples = storedHr(day, dayEnd, "polar", "activity.hr_samples");
      } catch (...) {
        a.hrSamples.clear();
      }
    }
    const int64_t high = row.highActivityTimeSeconds.value_or(0);
    const int64_t moderate = row.moderateActivityTimeSeconds.value_or(0);
    const int64_t light = row.lightActivityTimeSeconds.value_or(0);
    const int64_t sedentary = row.sedentaryTimeSeconds.value_or(0);
    if (row.duration.empty()) {
      a.activeTimeMinutes = minutesOf(high) + minutesOf(moderate) + minutesOf(light);
    } else {
      try {
        a.activeTimeMinutes = std::chrono::duration_cast<std::chrono::minutes>(parseDuration(row.duration)).count();
      } catch (...) {
        getLogger().warning("Error parsing duration '" + row.duration + "'", errorTextForm(std::current_exception()));
      }
    }
    a.date = row.date;
    a.integration = "polar";
    a.steps = row.activeSteps;
    a.caloriesActive = row.activeCalories;
    a.caloriesTotal = row.calories;
    a.sedentaryMetMinutes = minutesOf(sedentary);
    a.restingTime = sedentary;
    a.nonWearTime = row.nonWearTimeSeconds.value_or(0);
    a.mediumActivityTime = moderate;
    a.highActivityTime = high;
    a.lowActivityTime = light;
    a.sedentaryTime = sedentary;
    a.inactivityAlerts = row.inactivityAlertCount.value_or(0);
    a.equivalentWalkingDistanceMeters = row.equivalentWalkingDistanceMeters.value_or(0);
    a.averageMetMinutes = static_cast<double>(row.averageMetMinutes.value_or(0));
    a.averageHeartRate = row.averageHeartRate;
    a.maxHeartRate = row.maxHeartRate;
    a.minHeartRate = row.minHeartRate;
    out.push_back(std::move(a));
  }
  return out;
}

std::vector<GarminDailyActivity> getGarminActivitiesForRange(KestrunDatabase& db, const DateTime& start,
                                                             const DateTime& end) {
  return GarminTables(db).dailyActivitiesForRange(start, end);
}

std::vector<DailyActivity> getDailyActivitySummariesForRange(KestrunDatabase& db, const DateTime& start,
                                                             const DateTime& end) {
  ActivitySamplesByDay oura;
  ActivitySamplesByDay polar;
  ActivitySamplesByDay garmin;
  try {
    if (auto store = availableDuckDbService()) {
      std::vector<DateTime> days;
      for (DateTime step = start; !(end < step); step = step.add(std::chrono::hours(24))) {
        const DateTime day = dateOnly(step);
        if (days.empty() || days.back() != day) days.push_back(day);
      }
      if (!days.empty()) {
        const int64_t began = sampleStoreNow();
        oura = getMultipleActivitySamplesFromDuckDB(*store, days, "oura");
        polar = getMultipleActivitySamplesFromDuckDB(*store, days, "polar");
        garmin = getMultipleActivitySamplesFromDuckDB(*store, days, "garmin");
        printSampleStoreTiming("[Activity Samples] DuckDB: " + std::to_string(elapsedMilliseconds(began)) + "ms (" +
                               std::to_string(days.size()) + " dates)");
      }
    }
  } catch (...) {
    getLogger().warning("DuckDB sample loading failed", errorTextForm(std::current_exception()));
  }
  std::vector<DailyActivity> out = getOuraActivitiesForRange(db, start, end, true, &oura);
  getLogger().debug("Oura activities from db: " + std::to_string(out.size()));
  auto polarDays = getPolarDailyActivityForRange(db, start, end, true,
                                                 std::vector<std::string>{"oura", "polar", "garmin"}, &polar);
  getLogger().debug("Polar activities from db: " + std::to_string(polarDays.size()));
  for (auto& a : polarDays) out.push_back(std::move(a));
  const auto garminRows = getGarminActivitiesForRange(db, start, end);
  getLogger().debug("Garmin activities from db: " + std::to_string(garminRows.size()));
  // Garmin bundles are found under the row's day as stored.
  for (const auto& row : garminRows) out.push_back(garminActivityToDailyActivity(row, bundleOf(&garmin, row.day)));
  return out;
}

std::vector<DailyActivity> getDailyActivitySummaryForDate(KestrunDatabase& db, const DateTime& date, bool getSamples,
                                                          const std::optional<std::string>& integration) {
  const DateTime start = dateOnly(date);
  const DateTime end = DateTime::local(start.year(), start.month(), start.day(), 23, 59, 59);
  const bool one = integration && (*integration == "oura" || *integration == "polar" || *integration == "garmin");
  const auto reads = [&](const char* source) { return !one || *integration == source; };
  std::vector<DailyActivity> out;
  if (reads("oura"))
    for (auto& a : getOuraActivitiesForRange(db, start, end, getSamples)) out.push_back(std::move(a));
  if (reads("polar"))
    for (auto& a : getPolarDailyActivityForRange(db, start, end, getSamples)) out.push_back(std::move(a));
  if (reads("garmin"))
    for (const auto& row : getGarminActivitiesForRange(db, start, end)) out.push_back(garminActivityToDailyActivity(row));
  return out;
}

}  // namespace kestrun
