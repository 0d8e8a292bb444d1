#pragma once
// Small valid rows of the vendor tables and the checks every vendor table Part asks of its records, shared by
// the vendor table tests. Times are local unless a test says otherwise.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "core/data/database/generated/garmin_apple_intervals_tables.h"
#include "core/data/database/generated/oura_polar_tables.h"
#include "core/data/database/generated/training_tables.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/database/sqlite/sqlite_error.h"
#include "database_fixture.h"
#include "support/temp_env.h"

namespace kestrun::testing {

// A zone away from UTC, so that "read back as local" is visible.
class VendorTablesTest : public DatabaseTest {
 protected:
  int64_t addDevice(const std::string& product = "Vantage") {
    DevicesCompanion d;
    d.serialNumber = "sn-" + product;
    d.manufacturer = "Polar";
    d.product = product;
    d.deviceType = "watch";
    return db().devices().insert(d);
  }

  test::ScopedTimeZone zone_{"Europe/Helsinki"};
};

inline DateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return DateTime::local(y, mo, d, h, mi, s, ms);
}

// `insert` refused before any SQL with the store's text naming `field` as missing.
inline void expectRequiredFieldRefused(const std::function<void()>& insert, const std::string& companionName,
                                       const std::string& field) {
  try {
    insert();
    ADD_FAILURE() << "no refusal for " << field;
  } catch (const sql::MissingFieldError& e) {
    const std::string text = e.what();
    EXPECT_EQ(text.rfind("Sorry, " + companionName + "(", 0), 0u) << text;
    EXPECT_NE(text.find(" cannot be used for that because: \n\u2022 " + field +
                        ": This value was required, but isn't present\n"),
              std::string::npos)
        << text;
  }
}

// `row` saved through `save` (given the row's companion) fails with a device id that has no `devices` row
// and passes with a null one.
template <class Row, class Save>
void expectDeviceReference(Row row, Save save) {
  row.deviceId = 4242;
  try {
    save(row.toCompanion());
    ADD_FAILURE() << "a missing device was accepted";
  } catch (const sql::SqliteError& e) {
    EXPECT_TRUE(e.isConstraintViolation()) << e.what();
  }
  row.deviceId = std::nullopt;
  EXPECT_NO_THROW(save(row.toCompanion()));
}

// Equal rows are equal and hash alike; changing one field makes them unequal.
template <class Row, class Change>
void expectEqualityOverFields(const Row& row, Change change) {
  Row same = row;
  EXPECT_EQ(row, same);
  EXPECT_EQ(row.hash(), same.hash());
  Row other = row;
  change(other);
  EXPECT_NE(row, other);
}

// A value read back: the stored second, as local time.
inline void expectWholeSecondLocal(const DateTime& readBack, const DateTime& written) {
  EXPECT_FALSE(readBack.isUtc());
  EXPECT_EQ(readBack.millisecondsSinceEpoch(), written.secondsSinceEpoch() * 1000);
}

// ---- Whole rows of each table, with every required value set.

inline OuraSleep ouraSleep(const std::string& id, const DateTime& start, const DateTime& end,
                           const std::string& type = "long_sleep") {
  OuraSleep s;
  s.id = id;
  s.averageBreath = 14.5;
  s.averageHeartRate = 52.0;
  s.awakeTime = 1800;
  s.bedtimeStart = start;
  s.bedtimeEnd = end;
  s.day = end.toIso8601String().substr(0, 10);
  s.deepSleepDuration = 5400;
  s.efficiency = 90;
  s.latency = 600;
  s.lightSleepDuration = 14400;
  s.remSleepDuration = 6000;
  s.restlessPeriods = 3;
  s.timeInBed = 28800;
  s.totalSleepDuration = 25800;
  s.type = type;
  return s;
}

inline OuraStressEntity ouraStress(const std::string& id, const DateTime& date) {
  OuraStressEntity s;
  s.id = id;
  s.date = date;
  s.stressHigh = 3600;
  s.recoveryHigh = 1800;
  s.daySummary = "normal";
  s.contributorSleepRecovery = 70;
  s.contributorDaytimeRecovery = 60;
  s.stress = 40;
  s.level = "";
  return s;
}

inline OuraActivity ouraActivity(const std::string& id, const DateTime& day) {
  OuraActivity a;
  a.id = id;
  a.day = day;
  a.steps = 8500;
  a.activeCalories = 450;
  a.totalCalories = 2300;
  a.score = 80;
  a.averageMetMinutes = 1.5;
  a.metSampleTimeStamp = DateTime::local(1970, 1, 1);
  return a;
}

inline PolarCardioLoadEntity polarCardioLoad(const DateTime& date) {
  PolarCardioLoadEntity c;
  c.id = date.toIso8601String() + "_polar";
  c.date = date;
  c.cardioLoadStatus = "PRODUCTIVE";
  c.cardioLoad = 55.5;
  c.strain = 60;
  c.tolerance = 50;
  c.cardioLoadRatio = 1.2;
  return c;
}

inline PolarSleep polarSleep(const std::string& date, const DateTime& start, const DateTime& end) {
  PolarSleep s;
  s.date = date;
  s.startTime = start;
  s.endTime = end;
  s.continuity = 3.2;
  s.continuityClass = 3;
  s.lightSleep = 14400;
  s.deepSleep = 3600;
  s.remSleep = 5400;
  s.sleepScore = 78;
  s.totalInterruptionDuration = 1800;
  s.sleepCharde = 4;
  s.sleepGoal = 28800;
  return s;
}

inline PolarActivity polarActivity(int64_t id, const DateTime& date) {
  PolarActivity a;
  a.id = id;
  a.date = date;
  a.created = date.addDays(1);
  a.calories = 2300;
  a.activeCalories = 600;
  a.duration = "PT2H";
  a.activeSteps = 9000;
  return a;
}

inline OuraSensingEntity ouraSensing(const DateTime& date, std::optional<DateTime> timestamp) {
  OuraSensingEntity s;
  s.date = date;
  s.timestamp = timestamp;
  s.vo2Max = 48.0;
  return s;
}

inline PolarSensingEntity polarSensing(const std::string& id, const DateTime& date) {
  PolarSensingEntity s;
  s.id = id;
  s.date = date;
  s.temperatureCelsius = 36.4;
  return s;
}

inline GarminSleep garminSleep(const std::string& summaryId, const std::string& calendarDate, const DateTime& start,
                               int64_t durationSeconds = 28800) {
  GarminSleep s;
  s.summaryId = summaryId;
  s.calendarDate = calendarDate;
  s.durationInSeconds = durationSeconds;
  s.startTime = start;
  s.endTime = start.add(std::chrono::seconds(durationSeconds));
  s.startTimeOffsetInSeconds = 7200;
  s.deepSleepDurationInSeconds = 5400;
  s.lightSleepDurationInSeconds = 14400;
  s.remSleepInSeconds = 6000;
  s.awakeDurationInSeconds = 3000;
  s.validation = "AUTO";
  return s;
}

inline GarminDailyActivity garminDay(const std::string& summaryId, const DateTime& day) {
  GarminDailyActivity d;
  d.summaryId = summaryId;
  d.day = day;
  d.activityType = "DAILY_UDS";
  d.steps = 8500;
  d.distanceInMeters = 6543.2;
  d.durationInSeconds = 86400;
  d.startTimeInSeconds = day.secondsSinceEpoch();
  d.timeOffsetHeartRateSamples = "{}";
  d.stressQualifier = "uds_parsed";
  return d;
}

inline GarminStressEntity garminStress(const std::string& id, const DateTime& date) {
  GarminStressEntity s;
  s.id = id;
  s.date = date;
  s.startTime = date;
  s.timeOffsetStressLevelValues = R"({"0":25,"180":30})";
  s.timeOffsetBodyBatteryValues = "null";
  return s;
}

inline AppleHealthSleep appleSleep(const std::string& id, const DateTime& start, const DateTime& end) {
  AppleHealthSleep s;
  s.id = id;
  s.bedtimeStart = start;
  s.bedtimeEnd = end;
  s.day = end.toIso8601String().substr(0, 10);
  s.totalSleepDuration = 420;
  s.timeInBed = 480;
  s.sleepEfficiency = 87.5;
  s.sourceDeviceId = "dev-1";
  s.sourceName = "Apple Watch";
  s.recordingMethod = "automatic";
  s.healthDataJson = R"({"source":"apple_health"})";
  return s;
}

template <class Row>
Row appleSample(const std::string& id, const DateTime& timestamp, const std::string& dataType, double value) {
  Row v;
  v.id = id;
  v.timestamp = timestamp;
  v.dataType = dataType;
  v.value = value;
  v.unit = "count/min";
  v.sourceDeviceId = "dev-1";
  v.sourceName = "Apple Watch";
  v.recordingMethod = "automatic";
  return v;
}

inline AppleHealthActivitiesCompanion appleActivity(const std::string& id, const DateTime& date) {
  AppleHealthActivitiesCompanion a;
  a.id = id;
  a.day = date.toIso8601String().substr(0, 10);
  a.date = date;
  a.sourceDevices = R"(["dev-1"])";
  a.sourceName = std::optional<std::string>("Apple Watch");
  a.deviceId = std::optional<int64_t>();
  return a;
}

}  // namespace kestrun::testing
