// The statements on the Garmin, Apple Health and Intervals tables, one suite per table Part: conflict
// modes (replace against update of the given columns), read-backs, bounds and orders, the Apple Health
// write batches and the metric selects.
#include "core/data/database/tables/garmin_apple_intervals_tables.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "vendor_rows.h"

namespace kestrun {
namespace {

using testing::expectDeviceReference;
using testing::expectEqualityOverFields;
using testing::expectRequiredFieldRefused;
using testing::expectWholeSecondLocal;
using testing::local;
using testing::VendorTablesTest;

int64_t rowidOf(KestrunDatabase& db, const std::string& table, const std::string& keyColumn, const std::string& key) {
  return db.select("SELECT rowid AS r FROM " + table + " WHERE " + keyColumn + " = ?", {key}).front().requireInt("r");
}

template <class Row, class Key>
std::vector<std::string> keysOf(const std::vector<Row>& rows, Key key) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(key(r));
  return out;
}

using VendorGarminSleepTable = VendorTablesTest;

TEST_F(VendorGarminSleepTable, ImportUpdatesInPlaceAndLiveReplaces) {
  GarminTables garmin(db());
  auto night = testing::garminSleep("g1", "2024-03-02", local(2024, 3, 1, 22, 30, 0, 600));
  garmin.saveSleepImport(night.toCompanion());
  const int64_t firstRowid = rowidOf(db(), "garmin_sleeps", "summary_id", "g1");
  night.hrvAverage = 48;
  garmin.saveSleepImport(night.toCompanion());
  EXPECT_EQ(rowidOf(db(), "garmin_sleeps", "summary_id", "g1"), firstRowid);
  EXPECT_EQ(garmin.sleepById("g1")->hrvAverage, 48);

  night.hrvAverage = 50;
  const GarminSleep live = garmin.saveSleepLive(night.toCompanion());
  EXPECT_EQ(live.hrvAverage, 50);
  EXPECT_NE(rowidOf(db(), "garmin_sleeps", "summary_id", "g1"), firstRowid);
  const GarminSleep again = garmin.saveSleepLive(night.toCompanion());
  EXPECT_EQ(db().garminSleeps().count(), 1);
  EXPECT_EQ(again, live);
  expectWholeSecondLocal(live.startTime, night.startTime);
  EXPECT_EQ(live.endTime.difference(live.startTime), std::chrono::seconds(live.durationInSeconds));
}

TEST_F(VendorGarminSleepTable, NightWithoutScoresAndTheRequiredValidation) {
  GarminTables garmin(db());
  auto withoutValidation = testing::garminSleep("x", "2024-03-02", local(2024, 3, 1, 23)).toCompanion();
  withoutValidation.validation = sql::Field<std::string>::absent();
  expectRequiredFieldRefused([&] { garmin.saveSleepImport(withoutValidation); }, "GarminSleepsCompanion", "validation");
  EXPECT_FALSE(garmin.hasSleeps());

  garmin.saveSleepImport(testing::garminSleep("g1", "2024-03-02", local(2024, 3, 1, 23)).toCompanion());
  const auto stored = *garmin.sleepById("g1");
  const Json json = stored.toJson();
  EXPECT_EQ(json.size(), 33u);
  for (const char* key :
       {"overallSleepScoreValue", "overallSleepScoreQualifier", "sleepScore", "sleepScoreDuration", "sleepScoreStress",
        "sleepScoreAwakeCount", "sleepScoreRemPercentage", "sleepScoreRestlessness", "sleepScoreLightPercentage",
        "sleepScoreDeepPercentage", "timeOffsetSleepSpo2", "deviceId"})
    EXPECT_TRUE(json[key].is_null()) << key;
  EXPECT_EQ(json["startTime"].get<int64_t>() % 1000, 0);
  expectEqualityOverFields(stored, [](GarminSleep& s) { s.validation = "FIT"; });
  expectDeviceReference(testing::garminSleep("dev", "2024-04-02", local(2024, 4, 1, 23)),
                        [&](const auto& c) { garmin.saveSleepImport(c); });
}

TEST_F(VendorGarminSleepTable, RangeByCalendarDateTextsLatestStartFirst) {
  GarminTables garmin(db());
  garmin.saveSleepImport(testing::garminSleep("a", "2024-03-01", local(2024, 2, 29, 23)).toCompanion());
  garmin.saveSleepImport(testing::garminSleep("b", "2024-03-02", local(2024, 3, 1, 23)).toCompanion());
  garmin.saveSleepImport(testing::garminSleep("c", "2024-03-03", local(2024, 3, 2, 22)).toCompanion());
  garmin.saveSleepImport(testing::garminSleep("d", "2024-03-04", local(2024, 3, 3, 22)).toCompanion());
  auto ids = [](const std::vector<GarminSleep>& rows) {
    return keysOf(rows, [](const GarminSleep& s) { return s.summaryId; });
  };
  EXPECT_EQ(ids(garmin.sleepsForRange(local(2024, 3, 2, 23, 59), local(2024, 3, 3))),
            (std::vector<std::string>{"c", "b"}));
  // The date part of each bound as the value reads: 23:30 UTC on 1 March is 01:30 on 2 March in Helsinki.
  const DateTime lateUtc = DateTime::utc(2024, 3, 1, 23, 30);
  EXPECT_EQ(ids(garmin.sleepsForRange(lateUtc, lateUtc)), (std::vector<std::string>{"a"}));
  EXPECT_EQ(ids(garmin.sleepsForRange(lateUtc.toLocal(), lateUtc.toLocal())), (std::vector<std::string>{"b"}));
  EXPECT_EQ(ids(garmin.sleepsByIds({"d", "a", "zz"})).size(), 2u);
  EXPECT_TRUE(garmin.sleepsByIds({}).empty());
  EXPECT_EQ(ids(garmin.allSleepsLatestFirst()), (std::vector<std::string>{"d", "c", "b", "a"}));
  EXPECT_FALSE(garmin.sleepById("zz"));
  EXPECT_TRUE(garmin.hasSleeps());
}

using VendorGarminDailyActivityTable = VendorTablesTest;

TEST_F(VendorGarminDailyActivityTable, UpsertReadsBackTheStoredRow) {
  GarminTables garmin(db());
  auto withoutSteps = testing::garminDay("x", local(2024, 3, 1)).toCompanion();
  withoutSteps.steps = sql::Field<int64_t>::absent();
  expectRequiredFieldRefused([&] { garmin.upsertDailyActivity(withoutSteps); }, "GarminDailyActivityEntitiesCompanion",
                             "steps");

  auto day = testing::garminDay("garmin_uds_2024-03-01", local(2024, 3, 1));
  day.distanceInMeters = 1234.5;
  const auto first = garmin.upsertDailyActivity(day.toCompanion());
  const int64_t rowid = rowidOf(db(), "garmin_daily_activity_entities", "summary_id", day.summaryId);
  day.steps = 10000;
  const auto second = garmin.upsertDailyActivity(day.toCompanion());
  EXPECT_EQ(rowidOf(db(), "garmin_daily_activity_entities", "summary_id", day.summaryId), rowid);
  EXPECT_EQ(first.steps, 8500);
  EXPECT_EQ(second.steps, 10000);
  EXPECT_EQ(second.distanceInMeters, 1234.5);
  EXPECT_EQ(second.timeOffsetHeartRateSamples, "{}");
  EXPECT_EQ(db().select("SELECT day FROM garmin_daily_activity_entities").front().requireInt("day"),
            local(2024, 3, 1).secondsSinceEpoch());
  EXPECT_EQ(garmin.dailyActivitiesForRange(local(2024, 3, 1), local(2024, 3, 2)).size(), 1u);
  const Json json = second.toJson();
  EXPECT_EQ(json.size(), 31u);
  EXPECT_TRUE(json["deviceId"].is_null());
  expectEqualityOverFields(second, [](GarminDailyActivity& d) { d.distanceInMeters = 1234.6; });
  expectDeviceReference(testing::garminDay("dev", local(2024, 4, 1)),
                        [&](const auto& c) { garmin.upsertDailyActivity(c); });
}

TEST_F(VendorGarminDailyActivityTable, MetricSelectKeepsToTheTableColumns) {
  GarminTables garmin(db());
  garmin.upsertDailyActivity(testing::garminDay("d1", local(2024, 3, 1)).toCompanion());
  garmin.upsertDailyActivity(testing::garminDay("d2", local(2024, 3, 2)).toCompanion());  // end plus one day
  garmin.upsertDailyActivity(testing::garminDay("d3", local(2024, 3, 3)).toCompanion());
  const auto rows =
      garmin.dailyActivityMetricColumns({"distance_in_meters", "x; DROP TABLE garmin_daily_activity_entities", "day"},
                                        local(2024, 3, 1), local(2024, 3, 1));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].columnNames(), (std::vector<std::string>{"summary_id", "day", "distance_in_meters"}));
  EXPECT_EQ(rows[1].requireText("summary_id"), "d2");
  EXPECT_EQ(rows[1].requireReal("distance_in_meters"), 6543.2);
  EXPECT_TRUE(garmin.hasDailyActivities());
  EXPECT_EQ(db().garminDailyActivityEntities().count(), 3);
}

TEST_F(VendorGarminDailyActivityTable, RestingHeartRateOfOneLocalDay) {
  GarminTables garmin(db());
  auto next = testing::garminDay("d2", local(2024, 3, 2));
  next.restingHeartRateInBeatsPerMinute = 51;
  garmin.upsertDailyActivity(next.toCompanion());
  // From local midnight of the date to 86,400 s later, both included.
  EXPECT_EQ(garmin.dayWithRestingHeartRate(local(2024, 3, 1, 15))->restingHeartRateInBeatsPerMinute, 51);
  EXPECT_EQ(garmin.dayWithRestingHeartRate(local(2024, 3, 2, 23))->summaryId, "d2");
  EXPECT_FALSE(garmin.dayWithRestingHeartRate(local(2024, 2, 29)));
  EXPECT_FALSE(garmin.dayWithRestingHeartRate(local(2024, 3, 3)));
}

using VendorGarminStressTable = VendorTablesTest;

TEST_F(VendorGarminStressTable, ReplaceRangeAndStoredStart) {
  GarminTables garmin(db());
  auto withoutValues = testing::garminStress("x", local(2024, 3, 1)).toCompanion();
  withoutValues.timeOffsetStressLevelValues = sql::Field<std::string>::absent();
  expectRequiredFieldRefused([&] { garmin.saveStress(withoutValues); }, "GarminStressEntitiesCompanion",
                             "timeOffsetStressLevelValues");

  auto row = testing::garminStress("s1", local(2024, 3, 1));
  row.startTime = DateTime::fromSecondsSinceEpoch(1709244000);
  const auto first = garmin.saveStress(row.toCompanion());
  EXPECT_EQ(first.timeOffsetBodyBatteryValues, "null");
  EXPECT_EQ(db().select("SELECT start_time FROM garmin_stress_entities").front().requireInt("start_time"), 1709244000);
  const int64_t rowid = rowidOf(db(), "garmin_stress_entities", "id", "s1");
  row.timeOffsetStressLevelValues = R"({"0":40})";
  const auto second = garmin.saveStress(row.toCompanion());
  EXPECT_EQ(second.timeOffsetStressLevelValues, R"({"0":40})");
  EXPECT_NE(rowidOf(db(), "garmin_stress_entities", "id", "s1"), rowid);
  EXPECT_EQ(db().garminStressEntities().count(), 1);

  for (int d = 2; d <= 9; ++d)
    garmin.saveStress(testing::garminStress("s" + std::to_string(d), local(2024, 3, d)).toCompanion());
  const auto week = garmin.stressForRange(local(2024, 3, 2), local(2024, 3, 8));
  EXPECT_EQ(keysOf(week, [](const GarminStressEntity& s) { return s.id; }),
            (std::vector<std::string>{"s8", "s7", "s6", "s5", "s4", "s3", "s2"}));
  EXPECT_TRUE(garmin.hasStress());
  expectEqualityOverFields(second, [](GarminStressEntity& s) { s.startTimeOffsetInSeconds = 1; });
}

using VendorAppleHealthSleepTable = VendorTablesTest;

TEST_F(VendorAppleHealthSleepTable, SecondStoreKeepsRowIdAndAbsentValues) {
  AppleHealthTables apple(db());
  auto withoutSource = testing::appleSleep("x", local(2024, 3, 1, 23), local(2024, 3, 2, 7)).toCompanion();
  withoutSource.sourceName = sql::Field<std::string>::absent();
  expectRequiredFieldRefused([&] { apple.upsertSleep(withoutSource); }, "AppleHealthSleepsCompanion", "sourceName");

  auto night = testing::appleSleep("apple_health_dev-1_1_2", local(2024, 3, 1, 23, 10, 5, 900), local(2024, 3, 2, 7));
  night.remSleepDuration = 90;
  night.heartRateMin = 44;
  apple.upsertSleep(night.toCompanion());
  const int64_t rowid = rowidOf(db(), "apple_health_sleeps", "id", night.id);
  auto second = night.toCompanion();
  second.remSleepDuration = sql::Field<std::optional<int64_t>>::absent();
  second.heartRateMin = sql::Field<std::optional<int64_t>>::absent();
  second.totalSleepDuration = 400;
  apple.upsertSleep(second);
  EXPECT_EQ(rowidOf(db(), "apple_health_sleeps", "id", night.id), rowid);
  const auto stored = *apple.sleepById(night.id);
  EXPECT_EQ(stored.remSleepDuration, 90);
  EXPECT_EQ(stored.heartRateMin, 44);
  EXPECT_EQ(stored.totalSleepDuration, 400);
  EXPECT_EQ(stored.bedtimeStart, local(2024, 3, 1, 23, 10, 5));
  const Json json = stored.toJson();
  EXPECT_EQ(json.size(), 32u);
  EXPECT_TRUE(json["hypnogramJson"].is_null());
  EXPECT_EQ(json["bedtimeEnd"].get<int64_t>() % 1000, 0);
  expectEqualityOverFields(stored, [](AppleHealthSleep& s) { s.sleepEfficiency = 88.0; });
  expectDeviceReference(testing::appleSleep("dev", local(2024, 4, 1, 23), local(2024, 4, 2, 7)),
                        [&](const auto& c) { apple.upsertSleep(c); });
}

TEST_F(VendorAppleHealthSleepTable, RangeMetricColumnsLookupsAndRestingHeartRate) {
  AppleHealthTables apple(db());
  struct Night {
    std::string id;
    DateTime end;
    std::optional<int64_t> heartRateMin;
  };
  for (const auto& n : std::vector<Night>{{"n0", local(2024, 3, 9, 23, 59, 59), 40},
                                          {"n1", local(2024, 3, 10, 7), 45},
                                          {"n2", local(2024, 3, 11, 7), std::nullopt},
                                          {"n3", local(2024, 3, 11, 23, 59, 59), 47},
                                          {"n4", local(2024, 3, 12, 0, 0, 1), 48}}) {
    auto row = testing::appleSleep(n.id, n.end.subtract(std::chrono::hours(8)), n.end);
    row.heartRateMin = n.heartRateMin;
    apple.upsertSleep(row.toCompanion());
  }
  auto ids = [](const auto& rows) { return keysOf(rows, [](const AppleHealthSleep& s) { return s.id; }); };
  const DateTime start = local(2024, 3, 10), end = local(2024, 3, 10, 23, 59, 59);
  EXPECT_EQ(ids(apple.sleepsForRange(start, end)), (std::vector<std::string>{"n3", "n2", "n1"}));
  const auto metric =
      apple.sleepMetricColumns({"time_in_bed", "sleep_efficiency", "sleep_efficiency", "efficiency"}, start, end);
  ASSERT_EQ(metric.size(), 3u);
  EXPECT_EQ(metric[0].columnNames(),
            (std::vector<std::string>{"id", "bedtime_start", "bedtime_end", "day", "source_device_id", "source_name",
                                      "time_in_bed", "sleep_efficiency"}));
  EXPECT_EQ(ids(apple.sleepsByIds({"n4", "n0"})).size(), 2u);
  EXPECT_EQ(ids(apple.allSleepsLatestFirst()).front(), "n4");
  // The latest night with a lowest heart rate ending within the 48 hours before the moment asked.
  EXPECT_EQ(apple.lowestHeartRateBefore(local(2024, 3, 11, 12)), 45);
  EXPECT_EQ(apple.lowestHeartRateBefore(local(2024, 3, 12, 0, 0, 1)), 48);
  EXPECT_FALSE(apple.lowestHeartRateBefore(local(2024, 3, 9, 23, 59, 58)));
  EXPECT_FALSE(apple.lowestHeartRateBefore(local(2024, 3, 15)));
  EXPECT_TRUE(apple.hasSleeps());
}

using VendorAppleHealthSampleTables = VendorTablesTest;

TEST_F(VendorAppleHealthSampleTables, WritesReplaceAndSelectsBoundAndOrder) {
  AppleHealthTables apple(db());
  using testing::appleSample;
  auto vital =
      appleSample<AppleHealthVital>("com_apple_health_ABC_U1", local(2024, 3, 1, 22, 0, 0, 700), "heart_rate", 61);
  auto withoutType = vital.toCompanion();
  withoutType.dataType = sql::Field<std::string>::absent();
  expectRequiredFieldRefused([&] { apple.writeVitals({withoutType}); }, "AppleHealthVitalsCompanion", "dataType");

  apple.writeVitals({vital.toCompanion()});
  vital.value = 63;
  apple.writeVitals({vital.toCompanion(),
                     appleSample<AppleHealthVital>("r1", local(2024, 3, 1, 6), "resting_heart_rate", 50).toCompanion(),
                     appleSample<AppleHealthVital>("r2", local(2024, 3, 3, 6), "resting_heart_rate", 52).toCompanion(),
                     appleSample<AppleHealthVital>("h2", local(2024, 3, 3, 0, 0, 1), "heart_rate", 70).toCompanion()});
  const auto vitals = apple.vitalsForRange(local(2024, 3, 1), local(2024, 3, 1), {"heart_rate", "hrv_sdnn"});
  ASSERT_EQ(vitals.size(), 1u);  // 3 March 00:00:01 is past the end plus one day
  EXPECT_EQ(vitals[0].value, 63);
  EXPECT_EQ(vitals[0].timestamp, local(2024, 3, 1, 22));
  EXPECT_FALSE(vitals[0].deviceId);
  EXPECT_EQ(apple.vitalsForRange(local(2024, 3, 1), local(2024, 3, 2), {"heart_rate", "resting_heart_rate"}).size(),
            2u);
  EXPECT_TRUE(apple.vitalsForRange(local(2024, 3, 1), local(2024, 3, 2), {}).empty());
  EXPECT_EQ(apple.latestRestingHeartRate(local(2024, 3, 3, 5))->value, 50);
  EXPECT_EQ(apple.latestRestingHeartRate(local(2024, 3, 3, 6))->value, 52);
  EXPECT_FALSE(apple.latestRestingHeartRate(local(2024, 2, 1)));
  EXPECT_TRUE(apple.hasVitals());

  apple.writeBodyMetrics(
      {appleSample<AppleHealthBodyMetric>("w2", local(2024, 3, 2, 8), "weight", 71.5).toCompanion(),
       appleSample<AppleHealthBodyMetric>("w1", local(2024, 3, 1, 8), "weight", 72.0).toCompanion()});
  const auto body = apple.bodyMetricsForRange(local(2024, 3, 1), local(2024, 3, 2));
  EXPECT_EQ(keysOf(body, [](const AppleHealthBodyMetric& b) { return b.id; }), (std::vector<std::string>{"w1", "w2"}));
  expectEqualityOverFields(body[0], [](AppleHealthBodyMetric& b) { b.unit = "lb"; });
  expectDeviceReference(appleSample<AppleHealthVital>("dev", local(2024, 4, 1), "heart_rate", 60),
                        [&](const auto& c) { apple.writeVitals({c}); });
}

TEST_F(VendorAppleHealthSampleTables, ActivityUpsertKeepsKindsTheWriteLeavesOut) {
  AppleHealthTables apple(db());
  const DateTime day = local(2024, 3, 1);
  auto stepsOnly = testing::appleActivity("com_apple_health_ABC_2024-03-01", day);
  stepsOnly.steps = std::optional<int64_t>(1235);
  apple.writeActivities({stepsOnly});
  auto first = apple.activitiesForRange(day, day).front();
  EXPECT_EQ(first.steps, 1235);
  EXPECT_FALSE(first.activeEnergyBurned || first.basalEnergyBurned || first.distanceWalkingRunning ||
               first.flightsClimbed || first.exerciseTime);

  auto withFlights = testing::appleActivity("com_apple_health_ABC_2024-03-01", day);
  withFlights.flightsClimbed = std::optional<int64_t>(7);
  withFlights.activeEnergyBurned = std::optional<double>(310.25);
  apple.writeActivities({withFlights});
  auto later = testing::appleActivity("com_apple_health_ABC_2024-03-01", day);
  later.steps = std::optional<int64_t>(2000);
  later.sourceName = std::optional<std::string>();  // always written, here as NULL
  apple.writeActivities({later, testing::appleActivity("other_2024-03-02", day.addDays(1))});
  const auto rows = apple.activitiesForRange(day, day);
  ASSERT_EQ(rows.size(), 2u);  // the next day is within end plus one day
  EXPECT_EQ(rows[0].steps, 2000);
  EXPECT_EQ(rows[0].flightsClimbed, 7);
  EXPECT_EQ(rows[0].activeEnergyBurned, 310.25);
  EXPECT_FALSE(rows[0].sourceName);
  EXPECT_EQ(rows[1].id, "other_2024-03-02");
  EXPECT_TRUE(apple.hasActivities());
  AppleHealthActivitiesCompanion withoutDevices = testing::appleActivity("y", day);
  withoutDevices.sourceDevices = sql::Field<std::string>::absent();
  expectRequiredFieldRefused([&] { apple.writeActivities({withoutDevices}); }, "AppleHealthActivitiesCompanion",
                             "sourceDevices");
}

TEST_F(VendorAppleHealthSampleTables, AFailingBatchRollsBackOnlyItself) {
  AppleHealthTables apple(db());
  using testing::appleSample;
  struct Case {
    std::string table;
    size_t batch;
    std::function<void(size_t rows, size_t failingAt)> write;
  };
  const std::vector<Case> cases = {
      {"apple_health_vitals", AppleHealthTables::kVitalsBatchSize,
       [&](size_t rows, size_t failingAt) {
         std::vector<AppleHealthVitalsCompanion> all;
         for (size_t i = 0; i < rows; ++i) {
           auto row = appleSample<AppleHealthVital>("v" + std::to_string(i), local(2024, 3, 1), "heart_rate", 60)
                          .toCompanion();
           if (i == failingAt) row.unit = sql::Field<std::string>::absent();
           all.push_back(row);
         }
         apple.writeVitals(all);
       }},
      {"apple_health_body_metrics", AppleHealthTables::kBodyMetricsBatchSize,
       [&](size_t rows, size_t failingAt) {
         std::vector<AppleHealthBodyMetricsCompanion> all;
         for (size_t i = 0; i < rows; ++i) {
           auto row = appleSample<AppleHealthBodyMetric>("b" + std::to_string(i), local(2024, 3, 1), "weight", 70)
                          .toCompanion();
           if (i == failingAt) row.deviceId = std::optional<int64_t>(4242);  // refused by the foreign key
           all.push_back(row);
         }
         apple.writeBodyMetrics(all);
       }},
      {"apple_health_activities", AppleHealthTables::kActivitiesBatchSize,
       [&](size_t rows, size_t failingAt) {
         std::vector<AppleHealthActivitiesCompanion> all;
         for (size_t i = 0; i < rows; ++i) {
           auto row = testing::appleActivity("a" + std::to_string(i), local(2024, 3, 1));
           if (i == failingAt) row.sourceDevices = sql::Field<std::string>::absent();
           all.push_back(row);
         }
         apple.writeActivities(all);
       }},
  };
  for (const auto& c : cases) {
    // The failing row sits in the second batch: the first stays, the second and third are not written.
    EXPECT_ANY_THROW(c.write(3 * c.batch, c.batch + c.batch / 2)) << c.table;
    EXPECT_EQ(db().select("SELECT COUNT(*) AS n FROM " + c.table).front().requireInt("n"),
              static_cast<int64_t>(c.batch))
        << c.table;
  }
}

using VendorIntervalsTables = VendorTablesTest;

TEST_F(VendorIntervalsTables, UpsertKeepsSyncedAtAndReplacesValuesWithNulls) {
  IntervalsTables intervals(db());
  const DateTime day = DateTime::parse("2024-03-01");
  IntervalsSleepsCompanion first;
  first.id = "2024-03-01";
  first.date = day;
  first.sleepSecs = std::optional<int64_t>(27000);
  first.sleepScore = std::optional<double>(82.5);
  first.sleepQuality = std::optional<int64_t>();
  first.avgSleepingHR = std::optional<double>();
  first.readiness = std::optional<double>();
  const int64_t before = std::time(nullptr);
  intervals.upsertSleep(first);
  const int64_t syncedAt = db().select("SELECT synced_at FROM intervals_sleeps").front().requireInt("synced_at");
  EXPECT_GE(syncedAt, before);
  EXPECT_LE(syncedAt, std::time(nullptr));
  db().execute("UPDATE intervals_sleeps SET synced_at = 1000");  // as if first stored long ago

  auto second = first;
  second.sleepSecs = std::optional<int64_t>();
  second.sleepScore = std::optional<double>(85);
  intervals.upsertSleep(second);
  const auto row = db().intervalsSleeps().select().front();
  EXPECT_EQ(row.syncedAt, DateTime::fromSecondsSinceEpoch(1000));
  EXPECT_FALSE(row.sleepSecs);
  EXPECT_EQ(row.sleepScore, 85.0);
  EXPECT_EQ(row.date, local(2024, 3, 1));
  EXPECT_EQ(row.toJson()["avgSleepingHR"], nullptr);

  IntervalsSleepsCompanion noDate;
  noDate.id = "2024-03-02";
  expectRequiredFieldRefused([&] { intervals.upsertSleep(noDate); }, "IntervalsSleepsCompanion", "date");
  EXPECT_EQ(db().intervalsSleeps().count(), 1);
}

TEST_F(VendorIntervalsTables, SensingAndStressRangesAndStoredForms) {
  IntervalsTables intervals(db());
  auto sensing = [](const std::string& id, std::optional<double> hrv, std::optional<double> rhr) {
    IntervalsSensingEntitiesCompanion c;
    c.id = id;
    c.date = DateTime::parse(id);
    c.hrv = hrv;
    c.rhr = rhr;
    c.vo2max = std::optional<double>();
    c.hrvSdnn = std::optional<double>();
    c.spO2 = std::optional<double>();
    return c;
  };
  intervals.upsertSensing(sensing("2024-03-01", 45.9, 52));
  db().execute("UPDATE intervals_sensing_entities SET synced_at = 1000");
  intervals.upsertSensing(sensing("2024-03-01", std::nullopt, 53));  // a later sync without hrv
  intervals.upsertSensing(sensing("2024-03-01T00:00:00", 40, 50));   // the same instant, another id
  intervals.upsertSensing(sensing("2024-03-03", 41, 51));
  const auto stored =
      db().select("SELECT synced_at, hrv, typeof(rhr) AS kind FROM intervals_sensing_entities WHERE id = '2024-03-01'");
  EXPECT_EQ(stored.front().requireInt("synced_at"), 1000);
  EXPECT_TRUE(stored.front().isNull("hrv"));
  EXPECT_EQ(stored.front().requireText("kind"), "real");

  const auto rows = intervals.sensingForRange(local(2024, 3, 1), local(2024, 3, 3));  // end exactly a stored date
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].id, "2024-03-03");
  EXPECT_EQ(rows[1].date, rows[2].date);
  {
    test::ScopedTimeZone elsewhere("America/New_York");
    EXPECT_NE(intervals.sensingForRange(DateTime::utc(2024, 2, 28), DateTime::utc(2024, 3, 4))[0].date.hour(), 0);
  }

  IntervalsStressesCompanion mood;
  mood.id = "2024-03-02";
  mood.date = DateTime::parse("2024-03-02");
  mood.stress = std::optional<int64_t>(2);
  mood.fatigue = std::optional<int64_t>(3);
  mood.soreness = std::optional<int64_t>();
  mood.mood = std::optional<std::string>("4");
  intervals.upsertStress(mood);
  const auto stress = intervals.stressForRange(local(2024, 3, 2), local(2024, 3, 2));
  ASSERT_EQ(stress.size(), 1u);
  EXPECT_EQ(stress[0].mood, "4");
  EXPECT_EQ(stress[0].toJson()["mood"], "4");
  expectEqualityOverFields(stress[0], [](IntervalsStressEntity& s) { s.mood = "5"; });
}

TEST_F(VendorIntervalsTables, PresenceProbesAndTheUpgradedColumnOrder) {
  IntervalsTables intervals(db());
  IntervalsActivityMetricsCompanion steps;
  steps.id = "2024-03-01";
  steps.date = local(2024, 3, 1);
  steps.steps = std::optional<int64_t>(11000);
  intervals.upsertActivityMetrics(steps);
  EXPECT_TRUE(intervals.hasActivityMetrics());
  EXPECT_FALSE(intervals.hasSleeps());  // other Intervals tables hold rows, the sleep table none

  // Upgraded files have vo2max, hrv_sdnn and sp_o2 after synced_at; everything goes by column name.
  db().execute("DROP TABLE intervals_sensing_entities");
  db().execute(
      "CREATE TABLE intervals_sensing_entities (id TEXT NOT NULL, date INTEGER NOT NULL, hrv REAL NULL, rhr REAL NULL, "
      "synced_at INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), vo2max REAL NULL, "
      "hrv_sdnn REAL NULL, sp_o2 REAL NULL, PRIMARY KEY(id))");
  IntervalsSensingEntitiesCompanion c;
  c.id = "2024-03-01";
  c.date = local(2024, 3, 1);
  c.hrv = std::optional<double>(45);
  c.rhr = std::optional<double>();
  c.vo2max = std::optional<double>(54);
  c.hrvSdnn = std::optional<double>();
  c.spO2 = std::optional<double>(97);
  intervals.upsertSensing(c);
  c.spO2 = std::optional<double>(96);
  intervals.upsertSensing(c);
  const auto rows = intervals.sensingForRange(local(2024, 3, 1), local(2024, 3, 1));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].vo2max, 54.0);
  EXPECT_EQ(rows[0].spO2, 96.0);
}

}  // namespace
}  // namespace kestrun
