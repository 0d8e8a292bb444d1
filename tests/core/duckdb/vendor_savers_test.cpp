// The vendor night and day savers: the row in the relational store (write mode, type checks, devices) and
// the series in the sample store, read back through the stores' own readers. Inputs follow the vendors' and
// the importers' wire shapes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/garmin_apple_intervals_tables.h"
#include "core/data/database/tables/oura_polar_tables.h"
#include "core/data/duckdb/sleep/sleep_sample_reader.h"
#include "core/data/duckdb/step_met_samples.h"
#include "core/features/activity/continuous_hr/continuous_hr_periods.h"
#include "core/features/activity/domain/models/daily_activity.h"
#include "core/features/activity/integrations/garmin/garmin_activity_summary_saver.h"
#include "core/features/activity/integrations/intervals/intervals_activity_metrics_saver.h"
#include "core/features/activity/integrations/polar/polar_daily_activity_saver.h"
#include "core/features/devices/device_service.h"
#include "core/features/sleep/data/repositories/save_sleep_model.h"
#include "core/features/sleep/domain/models/sleep_model.h"
#include "core/features/sleep/domain/utils/sleep_average_cache.h"
#include "core/features/sleep/integrations/garmin/garmin_sleep_savers.h"
#include "core/features/sleep/integrations/intervals/intervals_sleep_saver.h"
#include "core/features/stress/garmin/garmin_stress_saver.h"
#include "core/features/stress/intervals/intervals_stress_saver.h"
#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "sample_store_fixture.h"
#include "support/temp_env.h"

namespace kestrun::testing {
namespace {

using std::chrono::seconds;

class VendorSaversTest : public SampleStoreTest {
 protected:
  void SetUp() override {
    SampleStoreTest::SetUp();
    db_ = std::make_unique<KestrunDatabase>(folder());
    devices_ = std::make_unique<DeviceService>(*db_);
    setSleepAverageCacheClearer([this] { ++cacheClears_; });
  }
  void TearDown() override {
    setSleepAverageCacheClearer({});
    db_->close();
    SampleStoreTest::TearDown();
  }
  KestrunDatabase& db() { return *db_; }
  int64_t rows(const std::string& table) {
    return db_->select("SELECT COUNT(*) AS n FROM " + table).front().requireInt("n");
  }
  SleepSamplesData series(const std::string& source, const std::string& id) {
    return getSleepSamplesFromDuckDB(*service_, {source, id});
  }

  test::ScopedTimeZone zone_{"Europe/Helsinki"};
  std::unique_ptr<KestrunDatabase> db_;
  std::unique_ptr<DeviceService> devices_;
  int cacheClears_ = 0;
};

// A night in the form the Garmin sleep JSON parser makes: scores with qualifiers, sample maps keyed by
// seconds from the start.
Json garminNight() {
  return Json::parse(R"({
    "summaryId": "garmin_sleep_2024-03-02", "calendarDate": "2024-03-02",
    "startTimeInSeconds": 1709328600, "durationInSeconds": 28800, "startTimeOffsetInSeconds": 7200,
    "totalNapDurationInSeconds": 0, "unmeasurableSleepInSeconds": 0, "deepSleepDurationInSeconds": 5400,
    "lightSleepDurationInSeconds": 14400, "remSleepInSeconds": 6000, "awakeDurationInSeconds": 3000,
    "validation": "ENHANCED_CONFIRMED_FINAL",
    "overallSleepScore": {"value": 82, "qualifierKey": "POSITIVE_LONG_AND_DEEP"},
    "sleepScores": {"totalDuration": {"qualifierKey": "EXCELLENT"}, "stress": {"qualifierKey": "GOOD"},
                    "deepPercentage": {"qualifierKey": "EXCELLENT"}},
    "heartRateSamples": {"0": 52, "60": 50}, "hrvSamples": {"0": 45},
    "sleepLevelsMap": {"0": "light", "600": "deep", "3600": "rem"},
    "timeOffsetSleepSpo2": {}, "timeOffsetSleepRespiration": {"0": 14.5}
  })");
}

const DateTime kNightStart = DateTime::fromSecondsSinceEpoch(1709328600);

TEST_F(VendorSaversTest, GarminExportNightSavedTwiceIsOneRowOfTheSecondValues) {
  Json first = garminNight();
  saveGarminSleepEntityFromJsonSimple(db(), first, *devices_);
  const int64_t rowid = db().select("SELECT rowid AS r FROM garmin_sleeps").front().requireInt("r");
  Json second = garminNight();
  second["deepSleepDurationInSeconds"] = 6000;
  second["overallSleepScore"]["value"] = 85;
  second["heartRateSamples"] = Json{{"0", 55}};
  saveGarminSleepEntityFromJsonSimple(db(), second, *devices_);

  ASSERT_EQ(rows("garmin_sleeps"), 1);
  const auto row = *GarminTables(db()).sleepById("garmin_sleep_2024-03-02");
  EXPECT_EQ(db().select("SELECT rowid AS r FROM garmin_sleeps").front().requireInt("r"), rowid);
  EXPECT_EQ(row.deepSleepDurationInSeconds, 6000);
  EXPECT_EQ(row.sleepScore, 85);
  EXPECT_EQ(row.overallSleepScoreValue, 85);
  EXPECT_EQ(row.overallSleepScoreQualifier, "POSITIVE_LONG_AND_DEEP");
  EXPECT_EQ(row.sleepScoreDuration, "EXCELLENT");
  EXPECT_EQ(row.sleepScoreStress, "GOOD");
  EXPECT_FALSE(row.sleepScoreAwakeCount);
  EXPECT_EQ(row.startTime, kNightStart);
  EXPECT_EQ(row.endTime, kNightStart.add(seconds(28800)));
  EXPECT_EQ(row.sleepLevelsMap, "");
  EXPECT_FALSE(row.timeOffsetSleepSpo2 || row.timeOffsetSleepRespiration);
  ASSERT_TRUE(row.deviceId);
  EXPECT_EQ(db().devices().select("WHERE id = ?", {*row.deviceId}).front().product, "Garmin Device");
  EXPECT_EQ(cacheClears_, 2);

  // The series under ("garmin", summary id): the second night's heart rate, the stages of both.
  const auto stored = series("garmin", "garmin_sleep_2024-03-02");
  EXPECT_EQ(stored.hrSamples, (std::map<DateTime, int>{{kNightStart, 55}}));
  EXPECT_EQ(stored.hrvSamples.at(kNightStart), 45);
  EXPECT_EQ(stored.breathingSamples.at(kNightStart), 14.5);
  EXPECT_EQ(stored.sleepPhaseSamples.at(kNightStart.add(seconds(600))), SleepPhase::deep);
  EXPECT_EQ(stored.sleepPhaseSamples.at(kNightStart.add(seconds(3600))), SleepPhase::rem);
  EXPECT_TRUE(stored.spo2Samples.empty());
}

TEST_F(VendorSaversTest, GarminLiveNightReplacesTheRowAndAnswersIt) {
  auto night = garminNight();
  night.erase("overallSleepScore");
  night.erase("sleepScores");
  night["deviceManufacturer"] = "Garmin";
  night["deviceProduct"] = "Forerunner 965";
  night["deviceSerialNumber"] = "3412";
  const GarminSleep first = saveGarminSleepEntityFromJson(db(), night, *devices_);
  const GarminSleep second = saveGarminSleepEntityFromJson(db(), night, *devices_);
  EXPECT_EQ(first, second);
  EXPECT_EQ(rows("garmin_sleeps"), 1);
  EXPECT_EQ(db().select("SELECT rowid AS r FROM garmin_sleeps").front().requireInt("r"), 2);  // deleted, inserted
  EXPECT_FALSE(second.overallSleepScoreValue || second.overallSleepScoreQualifier || second.sleepScore ||
               second.sleepScoreDuration || second.sleepScoreStress || second.sleepScoreAwakeCount ||
               second.sleepScoreRemPercentage || second.sleepScoreRestlessness || second.sleepScoreLightPercentage ||
               second.sleepScoreDeepPercentage);
  const auto device = db().devices().select("WHERE id = ?", {*second.deviceId}).front();
  EXPECT_EQ(device.product, "Forerunner 965");
  EXPECT_EQ(device.serialNumber, "3412");
  EXPECT_EQ(device.deviceType, "watch");
}

TEST_F(VendorSaversTest, GarminNightOfTheWrongKindStoresNothing) {
  struct Case {
    std::string key;
    Json value;
  };
  const std::vector<Case> cases = {
      {"durationInSeconds", 28800.5}, {"startTimeInSeconds", 1709328600.0}, {"validation", nullptr}, {"summaryId", 42},
      {"hrvAverage", "45"},
  };
  for (const auto& c : cases) {
    auto night = garminNight();
    night[c.key] = c.value;
    EXPECT_THROW(saveGarminSleepEntityFromJsonSimple(db(), night, *devices_), TypeError) << c.key;
  }
  EXPECT_EQ(rows("garmin_sleeps"), 0);
  EXPECT_EQ(rows("devices WHERE id <> -1"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM sleep_samples"), 0);
  EXPECT_EQ(cacheClears_, 0);
}

TEST_F(VendorSaversTest, WithoutTheSampleStoreTheRowStaysAndAWarningIsLogged) {
  LogCapture log;
  ServiceContainer::instance().remove<AbstractDuckDbService>();
  saveGarminSleepEntityFromJsonSimple(db(), garminNight(), *devices_);
  EXPECT_EQ(rows("garmin_sleeps"), 1);
  EXPECT_TRUE(
      log.contains("Garmin sleep garmin_sleep_2024-03-02: DuckDB sample save failed, metadata saved, graphs "
                   "may be empty for this session"));
  ServiceContainer::instance().put<AbstractDuckDbService>(service_);
}

// A Polar night as the account-export parser builds it.
Sleep polarNight() {
  Sleep s;
  s.integration = "polar";
  s.id = "polar_2024-03-02";
  s.type = "sleep";
  s.date = DateTime::local(2024, 3, 2);
  s.startTime = DateTime::local(2024, 3, 1, 23);
  s.endTime = DateTime::local(2024, 3, 2, 7);
  s.duration = 27000;
  s.remDuration = 5400;
  s.deepSleepDuration = 3600;
  s.lightSleepDuration = 14400;
  s.sleepScore = 78;
  s.hrAvg = 52;
  s.hrMin = 44;
  s.integrationData = Json{{"continuity", 3.2}, {"continuity_class", 3}, {"sleep_charge", 4}, {"sleep_rating", 4}};
  const DateTime t = s.startTime;
  s.hypnogram = {{t, SleepPhase::rem},
                 {t.add(seconds(30)), SleepPhase::deep},
                 {t.add(seconds(60)), SleepPhase::light},
                 {t.add(seconds(90)), SleepPhase::awake}};
  s.hrSamples = {{t, 50}, {t.add(seconds(60)), 48}};
  return s;
}

TEST_F(VendorSaversTest, PolarNightReadsBackWithItsStagesAndIsKeptWithoutReplace) {
  const Sleep night = polarNight();
  saveSleep(db(), night, false);
  const auto stored = series("polar", "2024-03-02");
  EXPECT_EQ(stored.sleepPhaseSamples, night.hypnogram);
  EXPECT_EQ(stored.hrSamples, night.hrSamples);
  auto row = *PolarTables(db()).sleepOfDate("2024-03-02");
  EXPECT_EQ(row.sleepScore, 78);
  EXPECT_EQ(row.continuity, 3.2);
  EXPECT_EQ(row.sleepCharde, 4);
  EXPECT_EQ(row.sleepRating, 4);
  EXPECT_EQ(row.heartRateMin, 44);
  EXPECT_FALSE(row.hypnogram);
  EXPECT_EQ(row.deviceId, "");

  // Without the replace flag the stored night stays (its series are written again).
  Sleep later = polarNight();
  later.sleepScore = 90;
  later.hrSamples = {{night.startTime, 60}};
  saveSleep(db(), later, false);
  EXPECT_EQ(PolarTables(db()).sleepOfDate("2024-03-02")->sleepScore, 78);
  EXPECT_EQ(series("polar", "2024-03-02").hrSamples, later.hrSamples);
  saveSleep(db(), later, true);
  EXPECT_EQ(PolarTables(db()).sleepOfDate("2024-03-02")->sleepScore, 90);
  EXPECT_EQ(cacheClears_, 3);
}

TEST_F(VendorSaversTest, PolarNightWithoutSeriesAndTheIntegrationsSaveSleepRefuses) {
  Sleep night = polarNight();
  night.hypnogram.clear();
  night.hrSamples.clear();
  ServiceContainer::instance().remove<AbstractDuckDbService>();  // nothing may reach the sample store
  LogCapture log;
  saveSleep(db(), night, false);
  EXPECT_EQ(rows("polar_sleeps"), 1);
  EXPECT_FALSE(log.contains("DuckDB")) << ::testing::PrintToString(log.lines());
  ServiceContainer::instance().put<AbstractDuckDbService>(service_);

  for (const std::string integration : {"garmin", "oura", "apple_health"}) {
    Sleep other = polarNight();
    other.integration = integration;
    try {
      saveSleep(db(), other, true);
      ADD_FAILURE() << integration;
    } catch (const ArgumentError& e) {
      EXPECT_EQ(std::string(e.what()), "Unknown sleep integration: " + integration);
    }
  }
  Sleep wrongKind = polarNight();
  wrongKind.integrationData = Json{{"continuity", 3}};  // a whole number where a real belongs
  wrongKind.date = DateTime::local(2024, 3, 9);
  EXPECT_THROW(saveSleep(db(), wrongKind, true), TypeError);
  EXPECT_EQ(rows("polar_sleeps"), 1);
  EXPECT_EQ(cacheClears_, 1);
}

TEST_F(VendorSaversTest, IntervalsNightsUpsertKeepingSyncedAt) {
  saveIntervalsSleepJson(db(), Json{{"id", "2024-03-01"}, {"sleep_secs", 27000}, {"sleep_score", 85}});
  db().execute("UPDATE intervals_sleeps SET synced_at = 1000");
  saveIntervalsSleepJson(db(), Json{{"id", "2024-03-01"}, {"sleep_score", 82.5}, {"avg_sleeping_hr", 51}});
  auto row = db().intervalsSleeps().select().front();
  EXPECT_EQ(row.syncedAt, DateTime::fromSecondsSinceEpoch(1000));
  EXPECT_EQ(row.date, DateTime::local(2024, 3, 1));
  EXPECT_FALSE(row.sleepSecs);
  EXPECT_EQ(row.sleepScore, 82.5);
  EXPECT_EQ(row.avgSleepingHR, 51.0);

  saveIntervalsSleepJson(db(), Json{{"id", "2024-03-02"}, {"sleep_score", 85}});
  EXPECT_EQ(db().select("SELECT sleep_score, typeof(sleep_score) AS kind FROM intervals_sleeps WHERE id = '2024-03-02'")
                .front()
                .requireText("kind"),
            "real");
  EXPECT_THROW(saveIntervalsSleepJson(db(), Json{{"id", "2024-03-03"}, {"sleep_secs", 1.5}}), TypeError);
  EXPECT_THROW(saveIntervalsSleepJson(db(), Json{{"id", "yesterday"}}), FormatError);

  // saveSleep of an Intervals record reads its values from `data`, reals as reals.
  Sleep wellness;
  wellness.integration = "intervals";
  wellness.id = "2024-03-04";
  wellness.date = DateTime::local(2024, 3, 4);
  wellness.data = Json{{"sleep_secs", 25000}, {"sleep_score", 80.0}, {"readiness", 70.5}};
  saveSleep(db(), wellness, false);
  EXPECT_EQ(IntervalsTables(db()).hasSleeps(), true);
  EXPECT_EQ(db().intervalsSleeps().selectFirst("WHERE id = '2024-03-04'")->readiness, 70.5);
  EXPECT_EQ(rows("intervals_sleeps"), 3);
}

TEST_F(VendorSaversTest, IntervalsStressAndSteps) {
  saveIntervalsStressJson(db(), Json{{"id", "2024-03-01"}, {"stress", 2}, {"fatigue", 3}, {"mood", 3}});
  db().execute("UPDATE intervals_stresses SET synced_at = 1000");
  auto row = db().intervalsStresses().select().front();
  EXPECT_EQ(row.mood, "3");
  saveIntervalsStressJson(db(), Json{{"id", "2024-03-01"}, {"stress", 2}, {"mood", nullptr}});
  row = db().intervalsStresses().select().front();
  EXPECT_FALSE(row.mood);
  EXPECT_FALSE(row.fatigue);
  EXPECT_EQ(row.syncedAt, DateTime::fromSecondsSinceEpoch(1000));
  EXPECT_THROW(saveIntervalsStressJson(db(), Json{{"id", "2024-03-02"}, {"mood", 3.5}}), TypeError);
  EXPECT_THROW(saveIntervalsStressJson(db(), Json{{"id", "2024-03-02"}, {"stress", "high"}}), TypeError);

  saveIntervalsActivityMetricsJson(db(), Json{{"id", "2024-03-01"}, {"steps", 11000}});
  saveIntervalsActivityMetricsJson(db(), Json{{"id", "2024-03-01"}});
  EXPECT_FALSE(db().intervalsActivityMetrics().select().front().steps);
  EXPECT_EQ(rows("intervals_activity_metrics"), 1);
}

TEST_F(VendorSaversTest, GarminDailySummaryDefaultsDevicesAndUpsert) {
  Json day = {{"summaryId", "garmin_uds_2024-03-01"},
              {"calendarDate", "2024-03-01"},
              {"steps", 8500},
              {"distanceInMeters", 1234.5}};
  const GarminDailyActivity first = saveGarminActivitySummaryJson(db(), day, *devices_);
  EXPECT_EQ(first.activityType, "");
  EXPECT_EQ(first.stressQualifier, "unknown");
  EXPECT_EQ(first.bmrKilocalories, 0);
  EXPECT_EQ(first.distanceInMeters, 1234.5);
  EXPECT_EQ(first.day, DateTime::local(2024, 3, 1));
  EXPECT_EQ(first.timeOffsetHeartRateSamples, "{}");
  const int64_t generic = *first.deviceId;
  for (const Json& name : {Json("unknown"), Json(""), Json(nullptr)}) {
    day["deviceName"] = name;
    EXPECT_EQ(saveGarminActivitySummaryJson(db(), day, *devices_).deviceId, generic);
  }
  day["deviceName"] = "Edge 840";
  day["steps"] = 9000;
  const GarminDailyActivity named = saveGarminActivitySummaryJson(db(), day, *devices_);
  EXPECT_EQ(named.steps, 9000);
  const auto device = db().devices().select("WHERE id = ?", {*named.deviceId}).front();
  EXPECT_EQ(device.product, "Edge 840");
  EXPECT_EQ(device.deviceType, "bike_computer");
  EXPECT_EQ(rows("garmin_daily_activity_entities"), 1);

  day["steps"] = 9000.5;
  EXPECT_THROW(saveGarminActivitySummaryJson(db(), day, *devices_), TypeError);
  EXPECT_EQ(db().garminDailyActivityEntities().select().front().steps, 9000);
}

TEST_F(VendorSaversTest, GarminStressSummaryReplacesAndKeepsSeriesAsText) {
  const Json summary = {{"summaryId", "stress_1"},
                        {"calendarDate", "2024-03-01"},
                        {"startTimeInSeconds", 1709244000},
                        {"startTimeOffsetInSeconds", 7200},
                        {"timeOffsetStressLevelValues", {{"0", 25}, {"180", 71}}}};
  const GarminStressEntity first = saveGarminStressEntityFromJson(db(), summary, *devices_);
  EXPECT_EQ(first.timeOffsetBodyBatteryValues, "null");
  EXPECT_EQ(first.timeOffsetStressLevelValues, R"({"0":25,"180":71})");
  EXPECT_EQ(first.date, DateTime::local(2024, 3, 1));
  EXPECT_EQ(db().select("SELECT start_time FROM garmin_stress_entities").front().requireInt("start_time"), 1709244000);
  auto changed = summary;
  changed["timeOffsetBodyBatteryValues"] = {{"0", 60}};
  EXPECT_EQ(saveGarminStressEntityFromJson(db(), changed, *devices_).timeOffsetBodyBatteryValues, R"({"0":60})");
  EXPECT_EQ(rows("garmin_stress_entities"), 1);
  changed["startTimeOffsetInSeconds"] = 7200.0;
  EXPECT_THROW(saveGarminStressEntityFromJson(db(), changed, *devices_), TypeError);
}

// A Polar day as the account-export parser builds it.
DailyActivity polarDay(const DateTime& date) {
  DailyActivity a;
  a.date = date;
  a.integration = "polar";
  a.steps = 8500;
  a.caloriesActive = 600;
  a.caloriesTotal = 2300;
  a.sedentaryTime = 28800;
  a.lowActivityTime = 1800;
  a.mediumActivityTime = 900;
  a.highActivityTime = 300;
  a.averageMetMinutes = 310.9;
  a.inactivityAlerts = 1;
  a.stepSamples = {{{date.add(std::chrono::hours(10)), 12}, {date.add(std::chrono::hours(11)), 40}}};
  a.metSamples = {{{date.add(std::chrono::hours(10)), 1.5}}};
  return a;
}

TEST_F(VendorSaversTest, PolarExportDayLeavesOneRowOfItsDateWithSamples) {
  setClock(std::make_shared<FakeClock>(DateTime::local(2024, 4, 1, 12)));
  const DateTime date = DateTime::local(2024, 3, 1);
  // The live feed's row of the same date, under its date-digit id.
  PolarActivity live;
  live.id = 20240301;
  live.date = date;
  live.created = DateTime::local(2024, 3, 1, 22);
  live.duration = "PT1H";
  db().polarActivitySummary().insertRecord(live);
  PolarActivity nextDay = live;
  nextDay.id = 20240302;
  nextDay.date = date.addDays(1);
  db().polarActivitySummary().insertRecord(nextDay);

  const DailyActivity saved = savePolarDailyActivity(db(), polarDay(date));
  EXPECT_EQ(saved, polarDay(date));
  auto ofDate = PolarTables(db()).activitiesOfDate(date);
  ASSERT_EQ(ofDate.size(), 1u);
  EXPECT_EQ(ofDate[0].id, date.millisecondsSinceEpoch());
  EXPECT_EQ(ofDate[0].duration, "PT31800S");
  EXPECT_EQ(ofDate[0].averageMetMinutes, 310);
  EXPECT_EQ(ofDate[0].created, DateTime::local(2024, 4, 1, 12));
  EXPECT_FALSE(ofDate[0].deviceId);
  EXPECT_EQ(rows("polar_activity_summary"), 2);  // the other day stays

  const auto steps = getStepSamplesForRange(date, date.addDays(1));
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[1].steps, 40);
  EXPECT_EQ(getMetSamplesForRange(date, date.addDays(1)).at(0).met, 1.5);

  // The import's heart-rate figures land on that date's row only; a second import keeps them and one row.
  EXPECT_EQ(setPolarHrDataAverages(db(), 62, 171, 44, date), 1);
  savePolarDailyActivity(db(), polarDay(date));
  ofDate = PolarTables(db()).activitiesOfDate(date);
  ASSERT_EQ(ofDate.size(), 1u);
  EXPECT_EQ(ofDate[0].averageHeartRate, 62);
  EXPECT_EQ(ofDate[0].minHeartRate, 44);
  EXPECT_FALSE(PolarTables(db()).activitiesOfDate(date.addDays(1)).front().averageHeartRate);
  setClock(nullptr);
}

TEST(GenericPeriods, OnePeriodPerSampleWithTheIntegrationsCode) {
  const DateTime t = DateTime::local(2024, 3, 1, 10);
  EXPECT_EQ(continuousHrToGenericPeriodEntities({{{t, 60}, {t.add(seconds(60)), 0}}, t, "oura"}),
            (std::vector<GenericPeriodEntity>{{t, 60, GenericPeriodType::heartRate, 1},
                                              {t.add(seconds(60)), 0, GenericPeriodType::heartRate, 1}}));
  DailyActivity day;
  day.integration = "polar";
  day.stepSamples = {{{t, 12}}};
  day.metSamples = {{{t, 1.5}}, {{t.add(seconds(60)), 2.0}}};
  EXPECT_EQ(dailyActivityStepsToGenericPeriods(day),
            (std::vector<GenericPeriodEntity>{{t, 12, GenericPeriodType::steps, 0}}));
  EXPECT_EQ(dailyActivityMetToGenericPeriods(day),
            (std::vector<GenericPeriodEntity>{{t, 1.5, GenericPeriodType::met, 0},
                                              {t.add(seconds(60)), 2.0, GenericPeriodType::met, 0}}));
}

}  // namespace
}  // namespace kestrun::testing
