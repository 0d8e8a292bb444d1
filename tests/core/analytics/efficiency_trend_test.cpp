// Efficiency trend, recommendations, drift-chart thinning and labels; the optimal heart-rate band.
#include <gtest/gtest.h>

#include "core/features/training/analytics/efficiency_trend.h"
#include "core/features/training/analytics/optimal_zone.h"

namespace kestrun::analytics {
namespace {

std::vector<EfficiencyTrendPoint> trend(const std::vector<double>& values) {
  std::vector<EfficiencyTrendPoint> points;
  for (size_t i = 0; i < values.size(); ++i) {
    points.push_back({DateTime::local(2024, 1, 1).addDays(static_cast<int>(i)), values[i]});
  }
  return points;
}

TEST(EfficiencyTrend, DirectionDependsOnWhetherHigherIsBetter) {
  struct Case {
    std::vector<double> values;
    bool cycling;
    EfficiencyTrendDirection direction;
    double change;
  };
  const std::vector<Case> cases{
      {{1, 1, 1, 1}, true, EfficiencyTrendDirection::insufficientData, 0},
      {{10, 10, 11, 11, 11}, true, EfficiencyTrendDirection::improving, 10},
      {{1, 1, 1.12, 1.12, 1.12}, false, EfficiencyTrendDirection::declining, 12},
      {{1, 1, 0.8, 0.8, 0.8}, false, EfficiencyTrendDirection::improving, -20},
      {{1, 1, 1.05, 1.05, 1.05}, true, EfficiencyTrendDirection::stable, 5},
      {{0, 0, 1, 1, 1}, true, EfficiencyTrendDirection::stable, 0},
  };
  for (const Case& c : cases) {
    const auto a = EfficiencyTrendAnalyzer().analyzeTrend(trend(c.values), c.cycling);
    EXPECT_EQ(a.direction, c.direction);
    EXPECT_NEAR(a.changePercent, c.change, 1e-9);
  }
}

TEST(EfficiencyTrend, PointsAreSortedByDateBeforeTheSplit) {
  auto points = trend({10, 10, 12, 12, 12});
  std::reverse(points.begin(), points.end());
  EXPECT_NEAR(EfficiencyTrendAnalyzer().analyzeTrend(points, true).changePercent, 20, 1e-9);
}

TEST(EfficiencyTrend, RecommendationsFollowTheirThresholds) {
  const EfficiencyRecommendationGenerator generator;
  using D = EfficiencyTrendDirection;
  EXPECT_TRUE(generator.generate(20, {D::insufficientData, 0}).empty());
  EXPECT_TRUE(generator.generate(std::nullopt, {D::improving, 10}).empty());
  EXPECT_TRUE(generator.generate(10, {D::declining, 12}).empty());

  const auto breakthrough = generator.generate(std::nullopt, {D::improving, 10.04});
  ASSERT_EQ(breakthrough.size(), 1u);
  EXPECT_EQ(breakthrough[0].title, "Efficiency Breakthrough");
  EXPECT_EQ(breakthrough[0].message, "Your efficiency has improved by 10.0% recently. Keep up the current training approach!");

  const auto both = generator.generate(10.05, {D::declining, 16});
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].type, EfficiencyRecommendationType::declineWarning);
  EXPECT_EQ(both[0].message,
            "Your efficiency has dropped by 16.0% recently. Consider more aerobic base work or check for overtraining.");
  EXPECT_EQ(both[1].title, "High Cardiac Drift");
  EXPECT_EQ(both[1].message,
            "Decoupling of 10.1% exceeds the 10% threshold. Consider reducing intensity or building more aerobic base.");
}

std::vector<DrSeilerDataPoint> drift(size_t n) {
  std::vector<DrSeilerDataPoint> points;
  for (size_t i = 0; i < n; ++i) points.push_back({DateTime(), static_cast<double>(i), 0, 0});
  return points;
}

TEST(EfficiencyTrend, DriftChartKeepsAboutAHundredPointsEndingWithTheLast) {
  const auto all = thinDrSeilerSeries(drift(100));
  EXPECT_EQ(all.size(), 100u);
  const auto n101 = thinDrSeilerSeries(drift(101));
  ASSERT_EQ(n101.size(), 101u);
  EXPECT_EQ(n101.back().elapsedSeconds, 100);
  const auto n300 = thinDrSeilerSeries(drift(300));
  ASSERT_EQ(n300.size(), 101u);
  EXPECT_EQ(n300[1].elapsedSeconds, 3);
  EXPECT_EQ(n300[99].elapsedSeconds, 297);
  EXPECT_EQ(n300[100].elapsedSeconds, 299);
}

TEST(EfficiencyTrend, ElapsedLabels) {
  EXPECT_EQ(elapsedTimeLabel("125"), "2:05");
  EXPECT_EQ(elapsedTimeLabel("59.9"), "0:59");
  EXPECT_EQ(elapsedTimeLabel("3600"), "60:00");
  EXPECT_EQ(elapsedTimeLabel("abc"), "");
}

TEST(OptimalZone, PaceFactorBandsWinThenTheHighestPowerFactor) {
  const std::vector<HrBandRow> bands{
      {130, 140, std::nullopt, 3.0, 12},
      {140, 150, 2.1, 1.0, 20},
      {150, 160, 2.1, 1.5, 8},
      {160, 170, 1.0, std::nullopt, 4},  // fewer than five sessions
  };
  const auto best = chooseOptimalZone(bands);
  ASSERT_TRUE(best);
  EXPECT_EQ(best->zoneMinBpm, 150);
  EXPECT_EQ(best->zoneLabel(), "150\u2013160 bpm");
  EXPECT_NEAR(best->confidence, 8.0 / 30, 1e-12);

  const auto powerOnly = chooseOptimalZone({{130, 140, std::nullopt, 3.0, 12}, {140, 150, std::nullopt, 3.5, 5}});
  EXPECT_EQ(powerOnly->zoneMinBpm, 140);
  EXPECT_FALSE(chooseOptimalZone({{140, 150, 2.0, std::nullopt, 4}}));

  const auto distribution = zoneDistribution(bands, 150);
  ASSERT_EQ(distribution.size(), 3u);
  EXPECT_FALSE(distribution[1].isOptimal);
  EXPECT_TRUE(distribution[2].isOptimal);
}

TEST(OptimalZone, ConfidenceLevels) {
  EXPECT_EQ(confidenceLevel(20 / 30.0), ConfidenceLevel::medium);
  EXPECT_EQ(confidenceLevel(21 / 30.0), ConfidenceLevel::high);
  EXPECT_EQ(confidenceLevel(10 / 30.0), ConfidenceLevel::low);
  EXPECT_EQ(confidenceLevel(11 / 30.0), ConfidenceLevel::medium);
  EXPECT_EQ(std::min(1.0, 45 / 30.0), chooseOptimalZone({{140, 150, 2.0, std::nullopt, 45}})->confidence);
}

TEST(OptimalZone, SportPatternMatchesTheTextLiterally) {
  EXPECT_EQ(sportLikePattern("run"), "%run%");
  EXPECT_EQ(sportLikePattern("100%_fun\\"), "%100\\%\\_fun\\\\%");
}

}  // namespace
}  // namespace kestrun::analytics
