// Sleep reads over five years of nights from all four sources, built once. Targets (warm): the metric rows of
// five keys over the five years under 80 ms; getSleepForRange over the last 90 nights with their series under
// 40 ms. Nights carry realistic rows and series (Garmin heart rate in the sample store, Oura stage strings in
// the row).
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <algorithm>
#include <memory>

#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/garmin_apple_intervals_tables.h"
#include "core/data/database/tables/oura_polar_tables.h"
#include "core/data/duckdb/duckdb_service.h"
#include "core/data/duckdb/sleep/sleep_sample_sources.h"
#include "core/features/sleep/data/queries/get_sleep_for_range_map.h"
#include "core/features/sleep/data/queries/sleep_record_queries.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"

namespace {

using namespace kestrun;
using std::chrono::seconds;

// Stages of one 8-hour night: 96 five-minute slots cycling through the phases.
std::string ouraStages() {
  std::string out;
  for (int i = 0; i < 96; ++i) out += "1234"[(i / 6) % 4];
  return out;
}

// Heart rate every five minutes of an 8-hour night, as the Garmin feed keys it (seconds after the start).
std::string garminHeartRate() {
  std::string out = "{";
  for (int i = 0; i < 96; ++i) out += (i ? ",\"" : "\"") + std::to_string(i * 300) + "\":" + std::to_string(48 + i % 9);
  return out + "}";
}

const DateTime kFirstDay = DateTime::local(2020, 1, 1);
const DateTime kLastDay = DateTime::local(2024, 12, 31);
constexpr int kFiveYearsOfNights = 1827;  // 2020-01-01 .. 2024-12-31

struct SleepStores {
  QTemporaryDir dir;
  std::unique_ptr<KestrunDatabase> db;
  std::shared_ptr<DuckDBService> samples;

  // One night per source for each of `nights` days ending on 31 December 2024.
  explicit SleepStores(int nights) {
    LogManager::setConsoleSink([](const std::string&) {});
    const std::string folder = dir.path().toStdString();
    db = std::make_unique<KestrunDatabase>(folder);
    samples = std::make_shared<DuckDBService>([folder] { return folder; });
    samples->initialize();
    ServiceContainer::instance().put<AbstractDuckDbService>(samples);
    const std::string stages = ouraStages();
    const std::string heartRate = garminHeartRate();
    db->transaction([&] {
      for (int n = 0; n < nights; ++n) {
        const DateTime day = kLastDay.addDays(-n);
        const DateTime start = day.addDays(-1).add(seconds(23 * 3600));
        const DateTime end = start.add(seconds(8 * 3600));
        const std::string date = day.toIso8601String().substr(0, 10);

        OuraSleepsCompanion oura;
        oura.id = "oura-" + date;
        oura.type = n % 7 == 0 ? "sleep" : "long_sleep";
        oura.day = date;
        oura.bedtimeStart = start;
        oura.bedtimeEnd = end;
        oura.averageHeartRate = 52.5;
        oura.averageBreath = 14.2;
        oura.sleepPhase5Min = stages;
        oura.totalSleepDuration = 25800;
        oura.deepSleepDuration = 5400;
        oura.lightSleepDuration = 14400;
        oura.remSleepDuration = 6000;
        oura.awakeTime = 1800;
        oura.timeInBed = 28800;
        oura.efficiency = 90;
        oura.latency = 600;
        oura.restlessPeriods = 3;
        oura.sleepScore = 80 + n % 15;
        oura.lowBatteryAlert = false;
        OuraTables(*db).upsertSleep(oura);

        PolarSleepsCompanion polar;
        polar.date = date;
        polar.startTime = start.add(seconds(600));
        polar.endTime = end;
        polar.deviceId = "";
        for (auto* f : {&polar.continuityClass, &polar.unrecognizedSleep, &polar.shortInterruptionDuration,
                        &polar.longInterruptionDuration, &polar.sleepCharde})
          *f = 3;
        polar.continuity = 3.1;
        polar.lightSleep = 14400;
        polar.deepSleep = 3600;
        polar.remSleep = 5400;
        polar.sleepScore = 75 + n % 20;
        polar.totalInterruptionDuration = 1800;
        polar.sleepGoal = 28800;
        polar.heartRateAvg = 54;
        PolarTables(*db).upsertSleep(polar);

        GarminSleepsCompanion garmin;
        garmin.summaryId = "garmin-" + date;
        garmin.calendarDate = date;
        garmin.startTime = start;
        garmin.endTime = end;
        garmin.durationInSeconds = 27000;
        for (auto* f : {&garmin.totalNapDurationInSeconds, &garmin.startTimeOffsetInSeconds,
                        &garmin.unmeasurableSleepInSeconds})
          *f = 0;
        garmin.deepSleepDurationInSeconds = 5400;
        garmin.lightSleepDurationInSeconds = 14400;
        garmin.remSleepInSeconds = 6000;
        garmin.awakeDurationInSeconds = 1200;
        garmin.sleepLevelsMap = "";
        garmin.validation = "ENHANCED_CONFIRMED_FINAL";
        garmin.sleepScore = 78 + n % 17;
        GarminTables(*db).saveSleepImport(garmin);

        AppleHealthSleepsCompanion apple;
        apple.id = "apple-" + date;
        apple.day = date;
        apple.bedtimeStart = start.subtract(seconds(1800));
        apple.bedtimeEnd = end;
        apple.totalSleepDuration = 430;
        apple.deepSleepDuration = 90;
        apple.timeInBed = 510;
        apple.sleepEfficiency = 84.3;
        apple.sourceDeviceId = "watch-1";
        apple.sourceName = "Apple Watch";
        apple.recordingMethod = "automatic";
        apple.heartRateAvg = 55;
        AppleHealthTables(*db).upsertSleep(apple);
      }
    });
    for (int n = 0; n < nights; ++n) {
      const DateTime day = kLastDay.addDays(-n);
      saveGarminSleepSamples("garmin-" + day.toIso8601String().substr(0, 10), std::nullopt, std::nullopt, heartRate,
                             std::nullopt, std::nullopt, std::nullopt,
                             day.addDays(-1).add(seconds(23 * 3600)));
    }
  }
  ~SleepStores() {
    ServiceContainer::instance().remove<AbstractDuckDbService>();
    samples->close();
    db->close();
  }
};

SleepStores& stores() {
  static SleepStores built(kFiveYearsOfNights);
  return built;
}

// On a shared machine the best of several repetitions is the figure that tells the code's cost.
double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

void BM_SleepMetricRowsFiveYears(benchmark::State& state) {
  KestrunDatabase& db = *stores().db;
  SleepRangeMapOptions options;
  options.variables = {"sleep.duration", "sleep.deep_sleep_duration", "sleep.hr_average", "sleep.sleep_score",
                       "sleep.efficiency"};
  getSleepForRangeMap(db, kFirstDay, kLastDay, options);  // warm
  size_t rows = 0;
  for (auto _ : state) {
    auto result = getSleepForRangeMap(db, kFirstDay, kLastDay, options);
    rows = result.size();
    benchmark::DoNotOptimize(result);
  }
  if (rows != 4 * kFiveYearsOfNights) state.SkipWithError("wrong row count");
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_SleepMetricRowsFiveYears)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest);

void BM_SleepForRange90Nights(benchmark::State& state) {
  KestrunDatabase& db = *stores().db;
  const DateTime start = kLastDay.addDays(-89);
  getSleepForRange(db, start, kLastDay);  // warm
  size_t records = 0;
  for (auto _ : state) {
    auto result = getSleepForRange(db, start, kLastDay);
    records = result.size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_SleepForRange90Nights)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest);

}  // namespace
