// The statements on the Oura and Polar tables, one suite per table: conflict modes, range bounds and
// orders, the records' stored forms and what the schema refuses.
#include "core/data/database/tables/oura_polar_tables.h"

#include <gtest/gtest.h>

#include "vendor_rows.h"

namespace kestrun {
namespace {

using testing::expectDeviceReference;
using testing::expectEqualityOverFields;
using testing::expectRequiredFieldRefused;
using testing::expectWholeSecondLocal;
using testing::local;
using testing::VendorTablesTest;

using VendorOuraSleepTable = VendorTablesTest;

TEST_F(VendorOuraSleepTable, RequiredPhaseTextAndUpsertOfAllColumns) {
  OuraTables oura(db());
  auto row = testing::ouraSleep("s1", local(2024, 3, 1, 23, 0, 0, 750), local(2024, 3, 2, 7));
  auto withoutPhases = row.toCompanion();
  withoutPhases.sleepPhase5Min = sql::Field<std::string>::absent();
  expectRequiredFieldRefused([&] { oura.upsertSleep(withoutPhases); }, "OuraSleepsCompanion", "sleepPhase5Min");
  EXPECT_FALSE(oura.hasSleeps());

  oura.upsertSleep(row.toCompanion());  // an empty phase text is accepted
  EXPECT_TRUE(oura.hasSleeps());
  row.averageHeartRate = 49.5;
  row.readinessScore = 81;
  oura.upsertSleep(row.toCompanion());
  EXPECT_EQ(db().ouraSleeps().count(), 1);
  const auto stored = *oura.sleepById("s1");
  EXPECT_EQ(stored.averageHeartRate, 49.5);
  EXPECT_EQ(stored.readinessScore, 81);
  EXPECT_EQ(stored.sleepPhase5Min, "");
  expectWholeSecondLocal(stored.bedtimeStart, row.bedtimeStart);
  EXPECT_FALSE(oura.sleepById("s2"));
}

TEST_F(VendorOuraSleepTable, RangeTakesEndsUpToADayAfterTheEndLatestStartFirst) {
  OuraTables oura(db());
  const DateTime day = local(2024, 3, 10);
  struct Night {
    std::string id;
    DateTime end;
    std::string type;
  };
  const std::vector<Night> nights = {
      {"before", local(2024, 3, 9, 23, 59, 59), "long_sleep"},
      {"first", day, "long_sleep"},                            // ends exactly at the start bound
      {"nap", local(2024, 3, 10, 15), "rest"},                 // kept unless long sleeps only
      {"next-morning", local(2024, 3, 11, 7), "long_sleep"},   // within end plus one day
      {"last", local(2024, 3, 11, 23, 59, 59), "long_sleep"},  // exactly end plus 86,400 s
      {"after", local(2024, 3, 12, 0, 0, 0), "long_sleep"},
  };
  for (const auto& n : nights)
    oura.upsertSleep(testing::ouraSleep(n.id, n.end.subtract(std::chrono::hours(8)), n.end, n.type).toCompanion());
  auto ids = [](const std::vector<OuraSleep>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.id);
    return out;
  };
  const DateTime end = local(2024, 3, 10, 23, 59, 59);
  EXPECT_EQ(ids(oura.sleepsForRange(day, end)), (std::vector<std::string>{"last", "next-morning", "nap", "first"}));
  EXPECT_EQ(ids(oura.sleepsForRange(day, end, true)), (std::vector<std::string>{"last", "next-morning", "first"}));
  EXPECT_EQ(oura.allSleepsLatestDayFirst().front().day, "2024-03-12");
}

TEST_F(VendorOuraSleepTable, StoredFormsAndWhatTheSchemaRefuses) {
  OuraTables oura(db());
  const auto row = testing::ouraSleep("s1", local(2024, 3, 1, 23, 0, 0, 999), local(2024, 3, 2, 7));
  oura.upsertSleep(row.toCompanion());
  const auto stored = *oura.sleepById("s1");
  const Json json = stored.toJson();
  EXPECT_EQ(json.size(), 47u);
  EXPECT_EQ(json["bedtime_start"].get<int64_t>() % 1000, 0);
  EXPECT_EQ(json["sleep_phase_5_min"], "");
  EXPECT_FALSE(json.contains("sleep_phase5_min"));
  EXPECT_TRUE(json["minHeartRate"].is_null());
  EXPECT_TRUE(json["deviceId"].is_null());
  EXPECT_EQ(json["low_battery_alert"], false);
  int nulls = 0;
  for (const auto& [key, value] : json.items()) nulls += value.is_null();
  EXPECT_EQ(nulls, 29);  // every optional column left empty

  // The boolean is stored as 0 or 1 and the CHECK refuses any other integer.
  auto flagged = row;
  flagged.id = "s2";
  flagged.lowBatteryAlert = true;
  oura.upsertSleep(flagged.toCompanion());
  EXPECT_EQ(db().select("SELECT low_battery_alert AS v FROM oura_sleeps WHERE id = 's2'").front().requireInt("v"), 1);
  EXPECT_EQ(db().select("SELECT low_battery_alert AS v FROM oura_sleeps WHERE id = 's1'").front().requireInt("v"), 0);
  EXPECT_THROW(db().execute("UPDATE oura_sleeps SET low_battery_alert = 2"), sql::SqliteError);

  expectEqualityOverFields(stored, [](OuraSleep& s) { s.deviceId = 3; });
  auto other = row;
  other.id = "device";
  expectDeviceReference(other, [&](const auto& c) { oura.upsertSleep(c); });
}

using VendorOuraStressTable = VendorTablesTest;

TEST_F(VendorOuraStressTable, UpsertRangeNewestFirstAndForms) {
  OuraTables oura(db());
  auto withoutLevel = testing::ouraStress("x", local(2024, 3, 1)).toCompanion();
  withoutLevel.level = sql::Field<std::string>::absent();
  expectRequiredFieldRefused([&] { oura.upsertStress(withoutLevel); }, "OuraStressEntitiesCompanion", "level");

  for (int d = 1; d <= 5; ++d)
    oura.upsertStress(testing::ouraStress("d" + std::to_string(d), local(2024, 3, d)).toCompanion());
  auto second = testing::ouraStress("d3", local(2024, 3, 3, 0, 0, 0, 400));
  second.stressHigh = 7200;
  oura.upsertStress(second.toCompanion());
  const auto rows = oura.stressForRange(local(2024, 3, 2), local(2024, 3, 4));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].id, "d4");
  EXPECT_EQ(rows[1].stressHigh, 7200);
  EXPECT_EQ(rows[1].date, local(2024, 3, 3));  // the milliseconds are dropped
  EXPECT_EQ(rows[2].id, "d2");
  EXPECT_TRUE(oura.hasStress());

  const Json json = rows[1].toJson();
  EXPECT_EQ(json["date"], local(2024, 3, 3).millisecondsSinceEpoch());
  EXPECT_EQ(json["contributorSleepRecovery"], 70.0);
  EXPECT_EQ(json["contributorDaytimeRecovery"], 60.0);
  EXPECT_EQ(json["stress"], 40.0);
  expectEqualityOverFields(rows[0], [](OuraStressEntity& s) { s.deviceId = 1; });
  expectDeviceReference(testing::ouraStress("dev", local(2024, 4, 1)), [&](const auto& c) { oura.upsertStress(c); });
}

using VendorOuraActivityTable = VendorTablesTest;

TEST_F(VendorOuraActivityTable, UpsertRangeAndNullHeartRates) {
  OuraTables oura(db());
  auto withoutSteps = testing::ouraActivity("x", local(2024, 3, 1)).toCompanion();
  withoutSteps.steps = sql::Field<int64_t>::absent();
  expectRequiredFieldRefused([&] { oura.upsertActivity(withoutSteps); }, "OuraActivitySummaryCompanion", "steps");

  for (int d = 1; d <= 3; ++d)
    oura.upsertActivity(testing::ouraActivity("a" + std::to_string(d), local(2024, 3, d)).toCompanion());
  auto again = testing::ouraActivity("a2", local(2024, 3, 2, 0, 0, 0, 500));
  again.steps = 12000;
  oura.upsertActivity(again.toCompanion());
  const auto rows = oura.activitiesForRange(local(2024, 3, 2), local(2024, 3, 3));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].id, "a2");
  EXPECT_EQ(rows[0].steps, 12000);
  EXPECT_EQ(rows[0].day, local(2024, 3, 2));
  EXPECT_FALSE(rows[0].averageHeartRate || rows[0].maxHeartRate || rows[0].minHeartRate || rows[0].deviceId);
  const Json json = rows[0].toJson();
  EXPECT_EQ(json.size(), 36u);
  EXPECT_EQ(json["day"].get<int64_t>() % 1000, 0);
  for (const char* key : {"averageHeartRate", "maxHeartRate", "minHeartRate", "deviceId"})
    EXPECT_TRUE(json[key].is_null());
  EXPECT_EQ(json["class5min"], "");
  expectEqualityOverFields(rows[0], [](OuraActivity& a) { a.deviceId = 2; });
  expectDeviceReference(testing::ouraActivity("dev", local(2024, 4, 1)),
                        [&](const auto& c) { oura.upsertActivity(c); });
}

TEST_F(VendorOuraActivityTable, MetricSelectTakesOnlyColumnsOfTheTable) {
  OuraTables oura(db());
  oura.upsertActivity(testing::ouraActivity("a1", local(2024, 3, 1)).toCompanion());
  oura.upsertActivity(testing::ouraActivity("a2", local(2024, 3, 2)).toCompanion());
  const auto rows = oura.activityMetricColumns(
      {"steps", "\"steps\"; DROP TABLE oura_activity_summary", "steps", "nope"}, local(2024, 3, 1), local(2024, 3, 1));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].columnNames(), (std::vector<std::string>{"id", "day", "steps"}));
  EXPECT_EQ(rows[0].requireInt("steps"), 8500);
  EXPECT_TRUE(oura.hasActivities());
}

using VendorPolarCardioLoadTable = VendorTablesTest;

TEST_F(VendorPolarCardioLoadTable, OneRowPerDayNewestFirst) {
  PolarTables polar(db());
  auto withoutStrain = testing::polarCardioLoad(local(2024, 3, 1)).toCompanion();
  withoutStrain.strain = sql::Field<double>::absent();
  expectRequiredFieldRefused([&] { polar.upsertCardioLoad(withoutStrain); }, "PolarCardioLoadEntitiesCompanion",
                             "strain");
  auto first = testing::polarCardioLoad(local(2024, 3, 1));
  first.cardioLoadStatus = "";
  polar.upsertCardioLoad(first.toCompanion());
  auto second = first;
  second.cardioLoad = 70.25;
  polar.upsertCardioLoad(second.toCompanion());
  polar.upsertCardioLoad(testing::polarCardioLoad(local(2024, 3, 2)).toCompanion());
  const auto rows = polar.cardioLoadForRange(local(2024, 3, 1), local(2024, 3, 2));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].id, "2024-03-01T00:00:00.000_polar");
  EXPECT_EQ(rows[1].cardioLoad, 70.25);
  EXPECT_EQ(rows[0].date, local(2024, 3, 2));
  EXPECT_TRUE(rows[1].toJson()["deviceId"].is_null());
  EXPECT_EQ(rows[1].toJson()["date"].get<int64_t>() % 1000, 0);
  EXPECT_TRUE(polar.hasCardioLoad());
  expectEqualityOverFields(rows[0], [](PolarCardioLoadEntity& c) { c.deviceId = 9; });
  expectDeviceReference(testing::polarCardioLoad(local(2024, 4, 1)), [&](const auto& c) { polar.upsertCardioLoad(c); });
}

using VendorPolarSleepTable = VendorTablesTest;

TEST_F(VendorPolarSleepTable, ThreeConflictModesOnTheDate) {
  PolarTables polar(db());
  auto withoutCharge = testing::polarSleep("2024-03-02", local(2024, 3, 1, 23), local(2024, 3, 2, 7)).toCompanion();
  withoutCharge.sleepCharde = sql::Field<int64_t>::absent();
  expectRequiredFieldRefused([&] { polar.upsertSleep(withoutCharge); }, "PolarSleepsCompanion", "sleepCharde");

  auto night = testing::polarSleep("2024-03-02", local(2024, 3, 1, 23), local(2024, 3, 2, 7));
  night.sleepRating = 4;
  night.hrvAvg = 45;
  ASSERT_TRUE(polar.insertSleep(night.toCompanion(), false));
  const auto rowid = [&] { return db().select("SELECT rowid AS r FROM polar_sleeps").front().requireInt("r"); };
  const int64_t firstRowid = rowid();

  // Without override a stored night stays whole.
  auto later = night;
  later.sleepScore = 90;
  later.sleepRating.reset();
  EXPECT_FALSE(polar.insertSleep(later.toCompanion(), false));
  EXPECT_EQ(polar.sleepOfDate("2024-03-02")->sleepScore, 78);

  // The live feed's upsert replaces every column it gives, in place.
  polar.upsertSleep(later.toCompanion());
  EXPECT_EQ(rowid(), firstRowid);
  EXPECT_EQ(polar.sleepOfDate("2024-03-02")->sleepScore, 90);
  EXPECT_FALSE(polar.sleepOfDate("2024-03-02")->sleepRating);

  // With override a new row takes the date; optional values it leaves empty are NULL.
  auto replacement = testing::polarSleep("2024-03-02", local(2024, 3, 1, 22), local(2024, 3, 2, 6));
  auto companion = replacement.toCompanion();
  companion.hrvAvg = sql::Field<std::optional<int64_t>>::absent();
  EXPECT_TRUE(polar.insertSleep(companion, true));
  EXPECT_EQ(db().polarSleeps().count(), 1);
  EXPECT_NE(rowid(), firstRowid);
  EXPECT_FALSE(polar.sleepOfDate("2024-03-02")->hrvAvg);
  EXPECT_EQ(polar.sleepOfDate("2024-03-02")->startTime, local(2024, 3, 1, 22));
}

TEST_F(VendorPolarSleepTable, RangesByStartAndByEndLatestStartFirst) {
  PolarTables polar(db());
  polar.upsertSleep(testing::polarSleep("2024-03-01", local(2024, 2, 29, 23, 30), local(2024, 3, 1, 7)).toCompanion());
  polar.upsertSleep(testing::polarSleep("2024-03-02", local(2024, 3, 1, 0, 30), local(2024, 3, 2, 7)).toCompanion());
  polar.upsertSleep(testing::polarSleep("2024-03-03", local(2024, 3, 2, 23), local(2024, 3, 3, 7)).toCompanion());
  auto dates = [](const std::vector<PolarSleep>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.date);
    return out;
  };
  const DateTime day = local(2024, 3, 1), dayEnd = local(2024, 3, 1, 23, 59, 59);
  // A night that starts before midnight is not one of that day's starts, whatever its date text.
  EXPECT_EQ(dates(polar.sleepsStartingBetween(day, dayEnd)), (std::vector<std::string>{"2024-03-02"}));
  EXPECT_EQ(dates(polar.sleepsEndingBetween(day, local(2024, 3, 2, 7))),
            (std::vector<std::string>{"2024-03-02", "2024-03-01"}));
  EXPECT_EQ(dates(polar.allSleepsLatestFirst()), (std::vector<std::string>{"2024-03-03", "2024-03-02", "2024-03-01"}));
  EXPECT_TRUE(polar.hasSleeps());
}

TEST_F(VendorPolarSleepTable, JsonKeysDeviceTextAndEquality) {
  PolarTables polar(db());
  auto night = testing::polarSleep("2024-03-02", local(2024, 3, 1, 23, 0, 0, 250), local(2024, 3, 2, 7));
  night.hrvAvg = 45;
  ASSERT_TRUE(polar.insertSleep(night.toCompanion(), false));  // an empty device text is accepted
  const auto stored = *polar.sleepOfDate("2024-03-02");
  EXPECT_EQ(stored.deviceId, "");
  expectWholeSecondLocal(stored.startTime, night.startTime);
  const Json json = stored.toJson();
  EXPECT_EQ(json.size(), 37u);
  EXPECT_EQ(json["sleep_charge"], 4);
  EXPECT_EQ(json["unrecognized_sleep_stage"], 0);
  EXPECT_EQ(json["heart_rate_variability_avg"], 45);
  EXPECT_EQ(json["continuityClass"], 3);
  EXPECT_EQ(json["sleep_start_time"].get<int64_t>() % 1000, 0);
  EXPECT_TRUE(json["sleep_rating"].is_null());
  EXPECT_FALSE(json.contains("sleep_charde"));
  expectEqualityOverFields(stored, [](PolarSleep& s) { s.hypnogram = ""; });
}

using VendorPolarActivityTable = VendorTablesTest;

TEST_F(VendorPolarActivityTable, RowIdsUpsertAndDaysWithSeveralRows) {
  PolarTables polar(db());
  auto withoutZones = testing::polarActivity(1, local(2024, 3, 1)).toCompanion();
  withoutZones.zoneSamples = sql::Field<std::string>::absent();
  expectRequiredFieldRefused([&] { polar.upsertActivity(withoutZones); }, "PolarActivitySummaryCompanion",
                             "zoneSamples");

  // An insert without id takes the next row id.
  polar.upsertActivity(testing::polarActivity(100, local(2024, 3, 1)).toCompanion());
  auto noId = testing::polarActivity(0, local(2024, 3, 2)).toCompanion();
  noId.id = sql::Field<int64_t>::absent();
  EXPECT_EQ(db().polarActivitySummary().insert(noId), 101);

  // The same id twice is one row; two ids of one day are two rows.
  const DateTime day = local(2024, 3, 1);
  auto again = testing::polarActivity(100, day);
  again.activeSteps = 12000;
  polar.upsertActivity(again.toCompanion());
  polar.upsertActivity(testing::polarActivity(20240301, day).toCompanion());
  const auto ofDay = polar.activitiesOfDate(day);
  ASSERT_EQ(ofDay.size(), 2u);
  EXPECT_EQ(ofDay[0].activeSteps, 12000);

  // Deleting the day's other rows keeps the one given.
  EXPECT_EQ(polar.deleteActivitiesOfDate(day, 100), 1);
  EXPECT_EQ(polar.activitiesOfDate(day).size(), 1u);
  EXPECT_EQ(polar.deleteActivitiesOfDate(day), 1);
  EXPECT_TRUE(polar.activitiesOfDate(day).empty());
  EXPECT_EQ(db().polarActivitySummary().count(), 1);
}

TEST_F(VendorPolarActivityTable, HeartRateUpdateTouchesOnlyThatDay) {
  PolarTables polar(db());
  const int64_t device = addDevice();
  auto first = testing::polarActivity(1, local(2024, 3, 1));
  first.deviceId = device;
  polar.upsertActivity(first.toCompanion());
  polar.upsertActivity(testing::polarActivity(2, local(2024, 3, 1)).toCompanion());
  polar.upsertActivity(testing::polarActivity(3, local(2024, 3, 2)).toCompanion());
  EXPECT_EQ(polar.setHeartRateOfDate(local(2024, 3, 1), 62, 171, 44), 2);
  EXPECT_EQ(polar.setHeartRateOfDate(local(2024, 3, 9), 60, 150, 40), 0);
  const auto rows = polar.activitiesForRange(local(2024, 3, 1), local(2024, 3, 2));
  ASSERT_EQ(rows.size(), 3u);
  auto expected = first;
  expected.date = local(2024, 3, 1);
  expected.created = local(2024, 3, 2);
  expected.averageHeartRate = 62;
  expected.maxHeartRate = 171;
  expected.minHeartRate = 44;
  EXPECT_EQ(rows[0], expected);  // every other column as stored
  EXPECT_EQ(rows[1].minHeartRate, 44);
  EXPECT_FALSE(rows[2].averageHeartRate);
  const Json json = rows[2].toJson();
  for (const char* key : {"averageHeartRate", "maxHeartRate", "minHeartRate"}) EXPECT_TRUE(json[key].is_null());
  EXPECT_EQ(json["date"].get<int64_t>() % 1000, 0);
  expectEqualityOverFields(rows[2], [](PolarActivity& a) { a.deviceId = 1; });
  expectDeviceReference(testing::polarActivity(50, local(2024, 4, 1)), [&](const auto& c) { polar.upsertActivity(c); });
}

TEST_F(VendorPolarActivityTable, MetricSelectOrderedByDate) {
  PolarTables polar(db());
  polar.upsertActivity(testing::polarActivity(2, local(2024, 3, 2)).toCompanion());
  polar.upsertActivity(testing::polarActivity(1, local(2024, 3, 1)).toCompanion());
  const auto rows =
      polar.activityMetricColumns({"active_steps", "date", "calories); --"}, local(2024, 3, 1), local(2024, 3, 2));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].columnNames(), (std::vector<std::string>{"id", "date", "active_steps"}));
  EXPECT_EQ(rows[0].requireInt("id"), 1);
  EXPECT_TRUE(polar.hasActivities());
}

using VendorOuraSensingTable = VendorTablesTest;

TEST_F(VendorOuraSensingTable, TimestampIsTheKeyAndTheRowId) {
  OuraTables oura(db());
  OuraSensingEntitiesCompanion noDate;
  noDate.timestamp = std::optional<DateTime>(local(2024, 3, 1));
  expectRequiredFieldRefused([&] { oura.upsertSensing(noDate); }, "OuraSensingEntitiesCompanion", "date");

  const DateTime day = local(2024, 3, 1);
  OuraSensingEntitiesCompanion onlyDate;
  onlyDate.date = day;
  onlyDate.timestamp = std::optional<DateTime>(day);
  oura.upsertSensing(onlyDate);
  const auto bare = oura.sensingForRange(day, day);
  ASSERT_EQ(bare.size(), 1u);
  EXPECT_FALSE(bare[0].cardiovascularAge || bare[0].vo2Max || bare[0].spo2Percentage ||
               bare[0].breathingDisturbanceIndex);

  // A second save of the timestamp replaces every column, NULLs included.
  auto full = testing::ouraSensing(day, day);
  full.spo2Percentage = 97.5;
  oura.upsertSensing(full.toCompanion());
  auto second = testing::ouraSensing(day, day);
  second.vo2Max.reset();
  second.cardiovascularAge = 35;
  oura.upsertSensing(second.toCompanion());
  auto rows = oura.sensingForRange(day, day);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_FALSE(rows[0].vo2Max);
  EXPECT_EQ(rows[0].cardiovascularAge, 35.0);
  EXPECT_EQ(db().select("SELECT rowid AS r FROM oura_sensing_entities").front().requireInt("r"),
            day.secondsSinceEpoch());

  // A measured instant of the same date is a second row; a row without timestamp gets the largest key plus one.
  const DateTime measured = local(2024, 3, 1, 4, 12, 30, 600);
  oura.upsertSensing(testing::ouraSensing(day, measured).toCompanion());
  oura.upsertSensing(testing::ouraSensing(local(2024, 3, 2), std::nullopt).toCompanion());
  rows = oura.sensingForRange(day, local(2024, 3, 2));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].date, local(2024, 3, 2));  // the latest first
  EXPECT_EQ(*rows[0].timestamp, DateTime::fromSecondsSinceEpoch(measured.secondsSinceEpoch() + 1));
  const Json json = rows[1].toJson();
  EXPECT_EQ(json["date"].get<int64_t>() % 1000, 0);
  EXPECT_EQ(json["timestamp"].get<int64_t>() % 1000, 0);
  EXPECT_TRUE(oura.hasSensing());
  auto changed = rows[1];
  changed.vo2Max = 50;
  EXPECT_NE(rows[1], changed);
}

using VendorPolarSensingTable = VendorTablesTest;

TEST_F(VendorPolarSensingTable, UpsertReplacesValuesAndRangeIncludesBothEndDays) {
  PolarTables polar(db());
  PolarSensingEntitiesCompanion noDate;
  noDate.id = "x";
  expectRequiredFieldRefused([&] { polar.upsertSensing(noDate); }, "PolarSensingEntitiesCompanion", "date");
  PolarSensingEntitiesCompanion bare;
  bare.id = "2024-03-01_dev_spo2";
  bare.date = local(2024, 3, 1);
  polar.upsertSensing(bare);
  EXPECT_FALSE(polar.sensingForRange(local(2024, 3, 1), local(2024, 3, 1)).front().temperatureCelsius);

  auto first = testing::polarSensing("2024-03-01_dev_temp", local(2024, 3, 1, 3, 0, 0, 120));
  first.altitudeMeters = 120;
  polar.upsertSensing(first.toCompanion());
  auto second = testing::polarSensing("2024-03-01_dev_temp", local(2024, 3, 1, 3));
  polar.upsertSensing(second.toCompanion());  // altitude back to NULL
  polar.upsertSensing(testing::polarSensing("2024-03-03_dev_temp", local(2024, 3, 3)).toCompanion());
  polar.upsertSensing(testing::polarSensing("2024-03-04_dev_temp", local(2024, 3, 4)).toCompanion());
  const auto rows = polar.sensingForRange(local(2024, 3, 1), local(2024, 3, 3));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].id, "2024-03-03_dev_temp");
  const auto& replaced = rows[1];
  EXPECT_EQ(replaced.id, "2024-03-01_dev_temp");
  EXPECT_FALSE(replaced.altitudeMeters);
  EXPECT_EQ(replaced.toJson()["date"], local(2024, 3, 1, 3).millisecondsSinceEpoch());
  EXPECT_TRUE(polar.hasSensing());
  expectEqualityOverFields(replaced, [](PolarSensingEntity& s) { s.altitudeMeters = 5; });
}

}  // namespace
}  // namespace kestrun
