// Daily activity records for pages: each source's mapping, sources never merged, the per-date reads and the
// range read with its sample bundles.
#include <gtest/gtest.h>

#include "core/data/database/tables/garmin_apple_intervals_tables.h"
#include "core/data/database/tables/oura_polar_tables.h"
#include "core/data/duckdb/activity/activity_sample_writer.h"
#include "core/features/activity/data/queries/daily_activity_queries.h"
#include "../sleep/sleep_fixture.h"

namespace kestrun::testing {
namespace {

class DailyActivityQueries : public SleepStoresTest {
 protected:
  void SetUp() override {
    SleepStoresTest::SetUp();
    OuraActivity oura = ouraActivity("oura-5", march(5));
    oura.lowActivityTime = 1200;
    oura.mediumActivityTime = 2400;
    oura.highActivityTime = 600;
    oura.targetMeters = 9000;
    oura.class5min = "1234";
    oura.averageHeartRate = 61;
    OuraTables(db()).upsertActivity(oura.toCompanion());
    PolarActivity polar = polarActivity(1, march(5));
    polar.duration = "";
    polar.highActivityTimeSeconds = 3600;
    polar.moderateActivityTimeSeconds = 1800;
    polar.lightActivityTimeSeconds = 650;
    polar.sedentaryTimeSeconds = 7260;
    PolarTables(db()).upsertActivity(polar.toCompanion());
    GarminDailyActivity garmin = garminDay("garmin-5", march(5));
    garmin.averageHeartRateInBeatsPerMinute = 0;
    garmin.maxHeartRateInBeatsPerMinute = 150;
    garmin.distanceInMeters = 1234.9;
    garmin.activeKilocalories = 500;
    garmin.bmrKilocalories = 1700;
    garmin.activeTimeInSeconds = 3599;
    GarminTables(db()).upsertDailyActivity(garmin.toCompanion());
  }
};

TEST_F(DailyActivityQueries, EachSourceMapsItsOwnWay) {
  const auto day = getDailyActivitySummaryForDate(db(), march(5, 15));
  ASSERT_EQ(day.size(), 3u);
  const DailyActivity& oura = day[0];
  EXPECT_EQ(oura.integration, "oura");
  EXPECT_EQ(oura.activeTimeMinutes, 70);
  EXPECT_EQ(oura.stepsTarget, 9000);  // the metres target stands in for the step target
  EXPECT_EQ(oura.activityClasses, (std::map<DateTime, int64_t>{
                                      {march(5, 0, 0), 1}, {march(5, 0, 5), 2}, {march(5, 0, 10), 3}, {march(5, 0, 15), 4}}));
  EXPECT_EQ(oura.averageHeartRate, 61);

  const DailyActivity& polar = day[1];
  EXPECT_EQ(polar.integration, "polar");
  EXPECT_EQ(polar.activeTimeMinutes, 100);  // 60 + 30 + 10
  EXPECT_EQ(polar.highActivityTime, 3600);
  EXPECT_EQ(polar.sedentaryMetMinutes, 121);
  EXPECT_EQ(polar.restingTime, 7260);

  const DailyActivity& garmin = day[2];
  EXPECT_EQ(garmin.averageHeartRate, std::nullopt);
  EXPECT_EQ(garmin.maxHeartRate, 150);
  EXPECT_EQ(garmin.equivalentWalkingDistanceMeters, 1234);
  EXPECT_EQ(garmin.caloriesTotal, 2200);
  EXPECT_EQ(garmin.activeTimeMinutes, 59);

  // An exact key restricts the read; a capitalised one reads all three.
  EXPECT_EQ(getDailyActivitySummaryForDate(db(), march(5), true, std::string("garmin")).size(), 1u);
  EXPECT_EQ(getDailyActivitySummaryForDate(db(), march(5), true, std::string("Oura")).size(), 3u);
  // Without samples Oura's heart rate and classes are left out.
  const auto bare = getDailyActivitySummaryForDate(db(), march(5), false, std::string("oura"));
  ASSERT_EQ(bare.size(), 1u);
  EXPECT_EQ(bare[0].averageHeartRate, std::nullopt);
  EXPECT_TRUE(bare[0].activityClasses.empty());
  EXPECT_TRUE(getPolarDailyActivityForRange(db(), march(5), march(6), true, std::vector<std::string>{"oura"}).empty());
  EXPECT_EQ(getPolarDailyActivityForRange(db(), march(5), march(6), true, std::vector<std::string>{}).size(), 1u);
}

TEST_F(DailyActivityQueries, RangeReadAttachesEachDaysBundle) {
  saveOuraActivitySamples("oura-5", "1.5,2.5", "low,high", march(5, 8), 60);
  const auto all = getDailyActivitySummariesForRange(db(), march(5), march(5, 23));
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].integration, "oura");
  // The stored classes replace the row's five-minute text; the MET series comes along.
  EXPECT_EQ(all[0].activityClasses, (std::map<DateTime, int64_t>{{march(5, 8), 2}, {march(5, 8, 5), 4}}));
  ASSERT_EQ(all[0].metSamples.size(), 1u);
  EXPECT_EQ(all[0].metSamples[0].at(march(5, 8, 1)), 2.5);
  EXPECT_EQ(all[1].integration, "polar");
  EXPECT_EQ(all[2].integration, "garmin");
}

}  // namespace
}  // namespace kestrun::testing
