// Cumulative minutes in each heart-rate zone, as chart points.
#include "core/features/training/analytics/hr_zone_time_calculator.h"

#include <gtest/gtest.h>

#include "series_builders.h"

namespace kestrun::analytics {
namespace {

using namespace test;

const std::vector<HeartRateZone> kZones{
    {"Zone 1", 0, 117}, {"Zone 2", 118, 135}, {"Zone 3", 136, 153}, {"Zone 4", 154, 171}, {"Zone 5", 172, 180}};

double finalMinutes(const CumulativeZoneTimeData& d, int zone) { return d.series.at(zone).back().cumulativeMinutes; }

TEST(HrZoneTime, TenMinutesInZoneTwoGiveTwentyOnePointsPerZone) {
  const auto data = HRZoneTimeCalculator::calculateCumulativeZoneTimeForSessionDownsampled(constant(0, 600, 1, 125), kZones);
  ASSERT_EQ(data.series.size(), 5u);
  for (const auto& [zone, points] : data.series) {
    ASSERT_EQ(points.size(), 21u);
    EXPECT_EQ(points.front().timestamp, at(0));
    EXPECT_EQ(points[1].timestamp, at(30));
    EXPECT_EQ(points.back().timestamp, at(600));
  }
  EXPECT_NEAR(finalMinutes(data, 1), 10.0, 1e-9);
  EXPECT_EQ(finalMinutes(data, 0) + finalMinutes(data, 2) + finalMinutes(data, 4), 0);
  EXPECT_EQ(data.start, at(0));
}

TEST(HrZoneTime, OutOfRangeHeartRatesGoToTheEdgeZonesAndHolesCountNowhere) {
  const std::vector<HeartRateZone> holed{{"Z1", 100, 120}, {"Z2", 130, 150}};
  const TimedSeries hr{{at(0), 90}, {at(60), 125}, {at(180), 170}, {at(300), 160}};
  const auto data = HRZoneTimeCalculator::calculateCumulativeZoneTimeForSessionDownsampled(hr, holed);
  EXPECT_NEAR(finalMinutes(data, 0), 1.0, 1e-9);  // 90 bpm, below the lowest zone
  EXPECT_NEAR(finalMinutes(data, 1), 2.0, 1e-9);  // 170 bpm, above the highest
}

TEST(HrZoneTime, GapCountsForTheZoneBeforeItAndEndsWithAPointAtTheLastSample) {
  const TimedSeries hr{{at(0), 140}, {at(300), 140}, {at(310), 100}};
  const auto data = HRZoneTimeCalculator::calculateCumulativeZoneTimeForSessionDownsampled(hr, kZones);
  EXPECT_NEAR(finalMinutes(data, 2), 310.0 / 60, 1e-9);
  EXPECT_EQ(data.series.at(2).size(), 3u);  // 0 s, 300 s (≥ 30 s later), and the last sample
}

TEST(HrZoneTime, SubSecondSamplesCountTheirRealIntervals) {
  const auto data =
      HRZoneTimeCalculator::calculateCumulativeZoneTimeForSessionDownsampled(constant(0, 600, 0.25, 125), kZones);
  EXPECT_NEAR(finalMinutes(data, 1), 10.0, 1e-9);
  EXPECT_EQ(data.series.at(1).size(), 21u);
}

TEST(HrZoneTime, SingleSampleAndNoZones) {
  const auto one = HRZoneTimeCalculator::calculateCumulativeZoneTimeForSessionDownsampled({{at(5), 130}}, kZones);
  for (const auto& [zone, points] : one.series) {
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].cumulativeMinutes, 0);
  }
  const auto none = HRZoneTimeCalculator::calculateCumulativeZoneTimeForSessionDownsampled({{at(5), 130}}, {});
  EXPECT_TRUE(none.series.empty());
  EXPECT_EQ(none.toString(), "CumulativeZoneTimeData(zones: 0, series: ())");
}

}  // namespace
}  // namespace kestrun::analytics
