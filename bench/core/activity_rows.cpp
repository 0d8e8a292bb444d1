// Daily reads for metrics and the readiness tile. Targets (warm): the activity metric rows of five keys over
// five years of days from Oura, Polar and Garmin under 60 ms; the readiness of one day with 60 nights of
// history (sleep records read from the store, baselines, factors) under 10 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "core/data/database/tables/garmin_apple_intervals_tables.h"
#include "core/data/database/tables/oura_polar_tables.h"
#include "core/features/activity/data/queries/activity_metric_rows.h"
#include "core/features/wellness/readiness/calculate_readiness.h"
#include "temp_stores.h"

namespace {

using namespace kestrun;

const DateTime kFirstDay = DateTime::local(2020, 1, 1);
const DateTime kLastDay = DateTime::local(2024, 12, 31);
constexpr int kFiveYearsOfDays = 1827;
constexpr int kHistoryNights = 60;

struct DailyStores : bench::TempStores {
  DailyStores() {
    registerSamples();
    ServiceContainer::instance().put<KestrunDatabase>(db);
    db->transaction([&] {
      for (int n = 0; n < kFiveYearsOfDays; ++n) {
        const DateTime day = kFirstDay.addDays(n);
        const std::string date = day.toIso8601String().substr(0, 10);

        OuraActivitySummaryCompanion oura;
        oura.id = "oura-" + date;
        oura.day = day;
        for (auto* f : {&oura.sedentaryMetMinutes, &oura.metersToTarget, &oura.mediumActivityMetMinutes,
                        &oura.highActivityMetMinutes, &oura.lowActivityMetMinutes, &oura.inactivityAlerts,
                        &oura.contributionMeetDailyTargets, &oura.contributionMoveEveryHour,
                        &oura.contributionRecoveryTime, &oura.contributionStayActive,
                        &oura.contributionTrainingFrequency, &oura.contributionTrainingVolume})
          *f = 3;
        oura.restingTime = 30000 + n % 900;
        oura.nonWearTime = 600;
        oura.mediumActivityTime = 2400;
        oura.highActivityTime = 600 + n % 300;
        oura.lowActivityTime = 9000;
        oura.equivalentWalkingDistanceMeters = 7000 + n % 3000;
        oura.targetMeters = 9000;
        oura.averageMetMinutes = 1.6;
        oura.score = 70 + n % 25;
        oura.steps = 6000 + (n * 37) % 8000;
        oura.activeCalories = 400 + n % 300;
        oura.targetCalories = 500;
        oura.totalCalories = 2200 + n % 400;
        oura.sedentaryTime = 28000;
        oura.class5min = std::string(288, '2');
        oura.metSamples = "";
        oura.metSampleInterval = 60;
        oura.metSampleTimeStamp = day;
        OuraTables(*db).upsertActivity(oura);

        PolarActivitySummaryCompanion polar;
        polar.id = 20'000'000 + n;
        polar.date = day;
        polar.created = day.addDays(1);
        polar.calories = 2300 + n % 500;
        polar.activeCalories = 600;
        polar.duration = "PT1H" + std::to_string(n % 60) + "M";
        polar.activeSteps = 8000 + n % 5000;
        polar.sedentaryTimeSeconds = 30000;
        polar.nonWearTimeSeconds = 300;
        polar.lightActivityTimeSeconds = 7000;
        polar.moderateActivityTimeSeconds = 2000;
        polar.highActivityTimeSeconds = 700;
        polar.stepSamples = "";
        polar.zoneSamples = "";
        PolarTables(*db).upsertActivity(polar);

        GarminDailyActivityEntitiesCompanion garmin;
        garmin.summaryId = "garmin-" + date;
        garmin.day = day;
        garmin.activityType = "WALKING";
        for (auto* f : {&garmin.startTimeOffsetInSeconds, &garmin.floorsClimbedGoal,
                        &garmin.intensityDurationGoalInSeconds, &garmin.averageStressLevel, &garmin.maxStressLevel,
                        &garmin.moderateIntensityDurationInSeconds, &garmin.vigorousIntensityDurationInSeconds,
                        &garmin.stressDurationInSeconds, &garmin.restStressDurationInSeconds,
                        &garmin.activityStressDurationInSeconds, &garmin.lowStressDurationInSeconds,
                        &garmin.mediumStressDurationInSeconds, &garmin.restingHeartRateInBeatsPerMinute})
          *f = 10;
        garmin.activeKilocalories = 500;
        garmin.bmrKilocalories = 1700;
        garmin.steps = 9000 + n % 4000;
        garmin.stepsGoal = 10000;
        garmin.distanceInMeters = 7200.5;
        garmin.durationInSeconds = 86400;
        garmin.activeTimeInSeconds = 5400;
        garmin.startTimeInSeconds = day.secondsSinceEpoch();
        garmin.floorsClimbed = 12;
        garmin.minHeartRateInBeatsPerMinute = 48;
        garmin.maxHeartRateInBeatsPerMinute = 150;
        garmin.averageHeartRateInBeatsPerMinute = 70;
        garmin.timeOffsetHeartRateSamples = "{}";
        garmin.stressQualifier = "calm";
        GarminTables(*db).upsertDailyActivity(garmin);
      }
      // The readiness history: one long Oura night per day before the last day.
      for (int n = 0; n <= kHistoryNights; ++n) {
        const DateTime end = kLastDay.addDays(-n).add(std::chrono::hours(7));
        OuraSleepsCompanion s;
        s.id = "night-" + std::to_string(n);
        s.type = "long_sleep";
        s.day = end.toIso8601String().substr(0, 10);
        s.bedtimeStart = end.subtract(std::chrono::hours(8));
        s.bedtimeEnd = end;
        s.averageHeartRate = 50 + n % 6;
        s.averageBreath = 14;
        s.averageHrv = 45 + n % 11;
        s.sleepPhase5Min = std::string(96, '2');
        s.totalSleepDuration = 25'000 + 60 * (n % 40);
        s.deepSleepDuration = 5400;
        s.lightSleepDuration = 14400;
        s.remSleepDuration = 5200;
        s.awakeTime = 1800;
        s.timeInBed = 28800;
        s.efficiency = 88;
        s.latency = 600;
        s.restlessPeriods = 2;
        s.sleepScore = 70 + n % 25;
        s.lowBatteryAlert = false;
        OuraTables(*db).upsertSleep(s);
      }
    });
  }
  ~DailyStores() {
    ServiceContainer::instance().remove<KestrunDatabase>();
    ServiceContainer::instance().remove<AbstractDuckDbService>();
    samples->close();
    db->close();
  }
};

DailyStores& stores() {
  static DailyStores built;
  return built;
}

// On a shared machine the best of several repetitions is the figure that tells the code's cost.
double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

void BM_ActivityMetricRowsFiveYears(benchmark::State& state) {
  KestrunDatabase& db = *stores().db;
  ActivityRangeMapOptions options;
  options.getSamples = false;
  options.integrations = std::vector<std::string>{"oura", "polar", "garmin"};
  options.variables = std::vector<std::string>{"activity.steps", "activity.calories_total", "activity.active_time_minutes",
                                               "activity.daily_hr_average", "activity.calories_active"};
  getActivitySummariesForRangeMap(db, kFirstDay, kLastDay, options);  // warm
  size_t rows = 0;
  for (auto _ : state) {
    auto result = getActivitySummariesForRangeMap(db, kFirstDay, kLastDay, options);
    rows = result.size();
    benchmark::DoNotOptimize(result);
  }
  if (rows != 3 * kFiveYearsOfDays) state.SkipWithError("wrong row count");
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ActivityMetricRowsFiveYears)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest);

void BM_ReadinessOneDaySixtyNights(benchmark::State& state) {
  stores();
  calculateReadiness(kLastDay);  // warm
  int score = 0;
  for (auto _ : state) {
    const auto result = calculateReadiness(kLastDay.add(std::chrono::hours(9)));
    score = result.score;
    benchmark::DoNotOptimize(result);
  }
  state.counters["score"] = score;
}
BENCHMARK(BM_ReadinessOneDaySixtyNights)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest);

}  // namespace
