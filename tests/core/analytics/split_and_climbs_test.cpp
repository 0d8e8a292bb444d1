// Split classification of half durations, and climb detection over distance and altitude.
#include <gtest/gtest.h>

#include "core/features/training/analytics/climb_detection.h"
#include "core/features/training/analytics/split_analysis.h"
#include "series_builders.h"

namespace kestrun::analytics {
namespace {

using namespace test;

TEST(SplitAnalysis, HalvesWithinOnePercentAreEven) {
  struct Case {
    double first, second;
    SplitType type;
    double percent;
  };
  for (const Case& c : {Case{1800, 1790, SplitType::even, -0.556}, Case{1800, 1781, SplitType::negative, -1.056},
                        Case{1800, 1819, SplitType::positive, 1.056}, Case{1800, 1818, SplitType::even, 1.0}}) {
    const auto a = splitAnalysisFromHalves("s1", 3.1, 3.2, c.first, c.second);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->splitType, c.type) << c.second;
    EXPECT_NEAR(a->differencePercent, c.percent, 1e-3);
    EXPECT_EQ(a->firstHalfDuration, std::chrono::milliseconds(static_cast<int64_t>(c.first * 1000)));
  }
}

TEST(SplitAnalysis, NoResultWithoutTwoTimedHalves) {
  EXPECT_FALSE(splitAnalysisFromHalves("s", std::nullopt, std::nullopt, 0, 0));
  EXPECT_FALSE(splitAnalysisFromHalves("s", std::nullopt, std::nullopt, std::nullopt, 10));
  EXPECT_FALSE(splitAnalysisFromHalves("s", std::nullopt, std::nullopt, 10, -1));
}

TEST(SplitAnalysis, DurationsRoundToMillisecondsAndDifferenceFormats) {
  const auto a = splitAnalysisFromHalves("s", std::nullopt, std::nullopt, 10.0004, 10.0006);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->firstHalfDuration, std::chrono::milliseconds(10000));
  EXPECT_EQ(a->secondHalfDuration, std::chrono::milliseconds(10001));
  SplitAnalysis s;
  s.differencePercent = -0.56;
  EXPECT_EQ(s.formattedDifference(), "-0.6%");
  s.differencePercent = 0;
  EXPECT_EQ(s.formattedDifference(), "+0.0%");
  s.differencePercent = 2.54;
  EXPECT_EQ(s.formattedDifference(), "+2.5%");
}

// A steady climb sampled every 100 m, one point a second per metre climbed.
std::vector<ClimbPoint> steady(double fromDistance, double length, double fromElevation, double gain,
                               double startSecond = 0) {
  std::vector<ClimbPoint> points;
  const int steps = static_cast<int>(length / 100);
  for (int i = 0; i <= steps; ++i) {
    const double f = static_cast<double>(i) / steps;
    points.push_back({fromDistance + f * length, fromElevation + f * gain, at(startSecond + f * 3600)});
  }
  return points;
}

TEST(ClimbDetection, ScoresAndCategoriesOfSteadyClimbs) {
  struct Case {
    double length, from, gain;
    double score;
    ClimbCategory category;
  };
  for (const Case& c : {Case{10000, 100, 600, 3.6, ClimbCategory::cat3}, Case{20000, 200, 1600, 12.8, ClimbCategory::cat1}}) {
    const auto climbs = detectClimbs(steady(0, c.length, c.from, c.gain));
    ASSERT_EQ(climbs.size(), 1u);
    EXPECT_NEAR(climbs[0].elevationGain, c.gain, 1e-9);
    EXPECT_NEAR(climbs[0].length, c.length, 1e-9);
    EXPECT_NEAR(climbScore(climbs[0].elevationGain, climbs[0].length), c.score, 1e-9);
    EXPECT_EQ(climbs[0].category, c.category);
    ASSERT_TRUE(climbs[0].vam);
    EXPECT_NEAR(*climbs[0].vam, c.gain, 1e-6);  // an hour of climbing
  }
  EXPECT_TRUE(detectClimbs(steady(0, 5000, 100, 280)).empty());
}

TEST(ClimbDetection, CategoryBoundsTakeTheEasierCategory) {
  EXPECT_EQ(climbCategoryForScore(16), ClimbCategory::cat1);
  EXPECT_EQ(climbCategoryForScore(16.01), ClimbCategory::hc);
  EXPECT_EQ(climbCategoryForScore(8), ClimbCategory::cat2);
  EXPECT_EQ(climbCategoryForScore(4), ClimbCategory::cat3);
  EXPECT_EQ(climbCategoryForScore(2), ClimbCategory::cat4);
  EXPECT_EQ(climbCategoryLabel(ClimbCategory::hc), "HC");
}

TEST(ClimbDetection, SmallDipsContinueAClimbAndLargeOnesEndIt) {
  for (auto [dip, expectedClimbs] : {std::pair{8.0, 1u}, std::pair{12.0, 0u}}) {
    // 200 m up, a dip, then another 200 m up: only as one climb does it reach 300 m.
    auto points = steady(0, 5000, 100, 200);
    auto dipPoint = points.back();
    dipPoint.distance += 100;
    dipPoint.elevation -= dip;
    points.push_back(dipPoint);
    for (const ClimbPoint& p : steady(dipPoint.distance + 100, 5000, dipPoint.elevation, 200, 4000)) points.push_back(p);
    EXPECT_EQ(detectClimbs(points).size(), expectedClimbs) << dip;
  }
}

TEST(ClimbDetection, SeparateClimbsInOrderAndStationaryPointsNeverClimb) {
  auto points = steady(0, 10000, 100, 600);
  for (const ClimbPoint& p : steady(10100, 10000, 700, -600, 3700)) points.push_back(p);
  for (const ClimbPoint& p : steady(20200, 20000, 100, 1600, 7500)) points.push_back(p);
  const auto climbs = detectClimbs(points);
  ASSERT_EQ(climbs.size(), 2u);
  EXPECT_EQ(climbs[0].category, ClimbCategory::cat3);
  EXPECT_EQ(climbs[1].category, ClimbCategory::cat1);

  std::vector<ClimbPoint> stationary;
  for (int i = 0; i < 100; ++i) stationary.push_back({500, 100.0 + i * 10, at(i)});
  EXPECT_TRUE(detectClimbs(stationary).empty());
}

TEST(ClimbDetection, ClimbWithoutElapsedTimeHasNoVam) {
  auto points = steady(0, 10000, 100, 600);
  for (ClimbPoint& p : points) p.timestamp = at(0);
  const auto climbs = detectClimbs(points);
  ASSERT_EQ(climbs.size(), 1u);
  EXPECT_FALSE(climbs[0].vam);
}

}  // namespace
}  // namespace kestrun::analytics
