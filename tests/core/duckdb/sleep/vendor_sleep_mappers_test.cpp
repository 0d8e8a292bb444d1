// Vendor rows into Sleep records: the field table of each source, with and without stored series.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../../database/vendor_rows.h"
#include "core/features/sleep/domain/mappers/vendor_sleep_mappers.h"
#include "core/kernel/errors.h"
#include "support/temp_env.h"

namespace kestrun::testing {
namespace {

DateTime marchAt(int day, int hour, int minute = 0, int second = 0) {
  return DateTime::local(2024, 3, day, hour, minute, second);
}

class SleepMappers : public ::testing::Test {
 protected:
  test::ScopedTimeZone zone_{"Europe/Helsinki"};
};

TEST_F(SleepMappers, GarminWithoutSeries) {
  auto row = garminSleep("g-1", "2024-03-07", marchAt(6, 23, 0));
  row.sleepScore = 81;
  row.stressAverage = 20;
  row.sleepScoreDeepPercentage = "EXCELLENT";
  const Sleep s = sleepFromGarmin(row);
  EXPECT_EQ(s.integration, "garmin");
  EXPECT_EQ(s.id, "g-1");
  EXPECT_EQ(s.type, "long_sleep");
  EXPECT_EQ(s.date, DateTime::local(2024, 3, 7));
  EXPECT_EQ(s.weekdayNumber, 4);  // a Thursday
  EXPECT_EQ(s.duration, 28800);
  EXPECT_EQ(s.totalTimeInBed, s.duration);
  EXPECT_EQ(s.hrAvg, 0);
  EXPECT_EQ(s.hrMax, 0);
  EXPECT_FALSE(s.hrMin);
  EXPECT_EQ(s.breathingAvg, 0.0);
  EXPECT_FALSE(s.breathingMax);
  EXPECT_TRUE(s.hypnogram.empty());
  EXPECT_EQ(s.remDuration, 6000);
  EXPECT_EQ(s.awakeDuration, 3000);
  EXPECT_EQ(s.unrecognizedSleepDuration, 0);
  EXPECT_EQ(s.startTimeOffsetInSeconds, 7200);
  EXPECT_EQ(s.stressAvg, 20);
  EXPECT_EQ(s.sleepScoreDeepPercentage, "EXCELLENT");
  EXPECT_EQ(s.startTimeFromMidnightMinutes, 23 * 60);  // Garmin never shifts
  EXPECT_EQ(s.endTimeFromMidnightHours, 7);
  EXPECT_EQ(s.providerKey(), "integration:garmin");
  EXPECT_EQ(s.providerLabel(), "Garmin");
  EXPECT_EQ(s.data, row.toJson());
}

TEST_F(SleepMappers, GarminHrvFromTheSeriesOnlyWhenBothRowExtremesAreNull) {
  SleepSamplesData stored;
  stored.hrvSamples = {{marchAt(7, 1), 40}, {marchAt(7, 2), 50}, {marchAt(7, 3), 60}};
  stored.hrSamples = {{marchAt(7, 1), 51}, {marchAt(7, 2), 52}};
  auto row = garminSleep("g-1", "2024-03-07", marchAt(6, 23, 0));
  row.hrvAverage = 70;
  Sleep s = sleepFromGarmin(row, stored);
  EXPECT_EQ(s.hrvMin, 40);
  EXPECT_EQ(s.hrvMax, 60);
  EXPECT_EQ(s.hrvAvg, 50);
  EXPECT_EQ(s.hrAvg, 52);  // 51.5 to the nearest integer
  EXPECT_EQ(s.hrMax, 52);
  EXPECT_EQ(s.hrMin, 51);

  row.hrvMax = 65;
  s = sleepFromGarmin(row, stored);
  EXPECT_FALSE(s.hrvMin);
  EXPECT_EQ(s.hrvMax, 65);
  EXPECT_EQ(s.hrvAvg, 70);
}

TEST_F(SleepMappers, PolarIdSpanAndHeartRateFallback) {
  auto row = polarSleep("2024-03-07", marchAt(6, 22, 30, 10), marchAt(7, 6, 45, 50));
  row.nightlyRechargeStatus = std::nullopt;
  SleepSamplesData stored;
  stored.hrSamples = {{marchAt(7, 1), 50}, {marchAt(7, 2), 51}};
  stored.breathingSamples = {{marchAt(7, 1), 14.0}, {marchAt(7, 2), 15.5}};
  const Sleep s = sleepFromPolar(row, stored);
  EXPECT_EQ(s.id, "2024-03-07-polar");
  EXPECT_EQ(s.type, "sleep");
  EXPECT_EQ(s.duration, 29740);
  EXPECT_EQ(s.hrAvg, 50);  // 50.5 cut toward zero
  EXPECT_EQ(s.hrMax, 51);
  EXPECT_EQ(s.breathingAvg, 0.0);  // the row's column, null here
  EXPECT_EQ(s.breathingMax, 15.5);
  EXPECT_EQ(s.breathingMin, 14.0);
  EXPECT_EQ(s.readinessScore, 0);
  EXPECT_EQ(s.awakeDuration, row.totalInterruptionDuration);
  EXPECT_EQ(s.hrvMax, 0);
}

TEST_F(SleepMappers, OuraNightsStartingBeforeNoonCountFromTheEvening) {
  struct Case {
    DateTime start;
    int64_t minutes, hours, seconds;
  };
  for (const Case& c : {Case{marchAt(7, 0, 30, 15), 1470, 24, 1815}, Case{marchAt(6, 23, 10), 1390, 23, 83400}}) {
    const Sleep s = sleepFromOura(ouraSleep("o-1", c.start, marchAt(7, 7, 10)));
    EXPECT_EQ(s.startTimeFromMidnightMinutes, c.minutes) << c.start.toString();
    EXPECT_EQ(s.startTimeFromMidnightHours, c.hours) << c.start.toString();
    EXPECT_EQ(s.startTimeFromMidnightSeconds, c.seconds) << c.start.toString();
    EXPECT_EQ(s.endTimeFromMidnightMinutes, 430);
  }
}

TEST_F(SleepMappers, OuraStagesFromTheRowOnlyWithoutStoredSeries) {
  auto row = ouraSleep("o-1", marchAt(6, 23, 0), marchAt(7, 7, 0));
  row.sleepPhase5Min = "4421";
  row.averageHeartRate = 52.7;
  row.lowestHeartRate = 47;
  Sleep s = sleepFromOura(row);
  EXPECT_EQ(s.hypnogram.size(), 4u);
  EXPECT_EQ(s.hypnogram.at(marchAt(6, 23, 15)), SleepPhase::rem);
  EXPECT_EQ(s.hrAvg, 52);
  EXPECT_EQ(s.hrMin, 47);
  EXPECT_EQ(s.hrMax, 0);
  EXPECT_FALSE(s.hrvMin);
  EXPECT_EQ(s.latency, 600);
  EXPECT_EQ(s.totalTimeInBed, 28800);

  SleepSamplesData stored;
  stored.hrSamples = {{marchAt(7, 1), 49}};
  s = sleepFromOura(row, stored);
  EXPECT_TRUE(s.hypnogram.empty());
  EXPECT_EQ(s.hrMax, 49);
}

TEST_F(SleepMappers, AppleHealthMinutesBecomeSecondsAndTheSourceNamesTheProvider) {
  auto row = appleSleep("a-1", marchAt(9, 23, 0), marchAt(10, 7, 0));  // ends on a Sunday
  row.day = "2024-03-10";
  row.deepSleepDuration = 95;
  row.latency = 12;
  row.sourceDeviceId = "";
  row.sourceName = "Kai's Watch";
  row.deepSleepPercentage = 22.5;
  const Sleep s = sleepFromAppleHealth(row);
  EXPECT_EQ(s.duration, 25200);
  EXPECT_EQ(s.deepSleepDuration, 5700);
  EXPECT_EQ(s.latency, 720);
  EXPECT_FALSE(s.remDuration);
  EXPECT_FALSE(s.unrecognizedSleepDuration);
  EXPECT_EQ(s.weekday, "Sunday");
  EXPECT_EQ(s.weekdayNumber, 7);
  EXPECT_EQ(s.providerKey(), "apple_health:Kai_s_Watch");
  EXPECT_EQ(s.providerLabel(), "Apple Health / Kai's Watch");
  EXPECT_EQ(s.deviceId, "");
  EXPECT_EQ(s.data, Json::parse(R"({"source":"apple_health"})"));
  EXPECT_EQ(*s.integrationData, Json::parse(R"({"source":"apple_health","deep_sleep_percentage":22.5})"));
  EXPECT_EQ(s.hrMax, 0);
}

TEST_F(SleepMappers, BadRowsFailWithTypedErrors) {
  auto oura = ouraSleep("o-1", marchAt(6, 23, 0), marchAt(7, 7, 0));
  oura.day = "not a day";
  EXPECT_THROW(sleepFromOura(oura), FormatError);
  auto apple = appleSleep("a-1", marchAt(6, 23, 0), marchAt(7, 7, 0));
  apple.healthDataJson = "{broken";
  EXPECT_THROW(sleepFromAppleHealth(apple), FormatError);
  apple.healthDataJson = "[1, 2]";
  EXPECT_THROW(sleepFromAppleHealth(apple), TypeError);
  apple.healthDataJson = std::nullopt;
  EXPECT_EQ(sleepFromAppleHealth(apple).data, Json::object());
}

}  // namespace
}  // namespace kestrun::testing
