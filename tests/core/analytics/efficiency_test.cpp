// Efficiency factors, decoupling, the session metrics by sport, and the Dr Seiler drift.
#include "core/features/training/analytics/efficiency_calculator.h"

#include <gtest/gtest.h>

#include "series_builders.h"

namespace kestrun::analytics {
namespace {

using namespace test;

TEST(Efficiency, OutputIsMatchedToTheNearestHeartRateWithinTenWholeSeconds) {
  const TimedSeries hr{{at(0), 100}, {at(20), 200}};
  struct Case {
    double outputAt;
    std::optional<double> matchedRate;
  };
  for (const Case& c : {Case{10, 200},             // half-way: the later sample
                        Case{9.9, 100}, Case{10.1, 200}, Case{30.9, 200},  // 10.9 s truncates to 10
                        Case{31, std::nullopt}, Case{-10.9, 100}}) {
    const auto samples = EfficiencyCalculator::buildRatioSamples(hr, {{at(c.outputAt), 5}});
    if (!c.matchedRate) {
      EXPECT_TRUE(samples.empty()) << c.outputAt;
    } else {
      ASSERT_EQ(samples.size(), 1u) << c.outputAt;
      EXPECT_EQ(samples[0].heartRate, *c.matchedRate) << c.outputAt;
    }
  }
}

TEST(Efficiency, NonPositiveOutputsAndHeartRatesAreSkipped) {
  const TimedSeries hr{{at(0), 0}, {at(100), 150}};
  const auto samples = EfficiencyCalculator::buildRatioSamples(hr, {{at(0), 300}, {at(100), 0}, {at(101), 300}});
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_EQ(samples[0].time, at(101));
  EXPECT_FALSE(EfficiencyCalculator::calculateHrPaceFactor({}, {{at(0), 300}}));
}

TEST(Efficiency, DecouplingNeedsFourSamplesAndSplitsByCount) {
  const TimedSeries hr = constant(0, 10, 1, 100);
  EXPECT_TRUE(EfficiencyCalculator::calculateHrPaceFactor(hr, {{at(0), 200}, {at(1), 200}, {at(2), 200}}));
  EXPECT_FALSE(EfficiencyCalculator::calculateDecoupling(hr, {{at(0), 200}, {at(1), 200}, {at(2), 200}}));
  const auto four = EfficiencyCalculator::calculateDecoupling(hr, {{at(0), 200}, {at(1), 200}, {at(2), 180}, {at(3), 180}});
  ASSERT_TRUE(four);
  EXPECT_DOUBLE_EQ(four->firstHalfRatio, 2.0);
  EXPECT_DOUBLE_EQ(four->secondHalfRatio, 1.8);
  EXPECT_NEAR(four->decouplingPercent, 10, 1e-9);
  // Five samples split 2 and 3.
  const auto five = EfficiencyCalculator::calculateDecoupling(
      hr, {{at(4), 100}, {at(0), 200}, {at(1), 200}, {at(2), 100}, {at(3), 100}});
  ASSERT_TRUE(five);
  EXPECT_DOUBLE_EQ(five->firstHalfRatio, 2.0);
  EXPECT_DOUBLE_EQ(five->secondHalfRatio, 1.0);
}

TEST(Efficiency, PaceFromSpeedDropsStandingStill) {
  const TimedSeries pace = EfficiencyCalculator::buildPaceSamplesFromSpeed({{at(0), 4}, {at(1), 0}, {at(2), -1}, {at(3), 5}});
  EXPECT_EQ(pace, (TimedSeries{{at(0), 250}, {at(3), 200}}));
}

struct MetricsCase {
  const char* name;
  const char* type;
  bool pace, speed, power;
  bool expectPaceFactor, expectPowerFactor, expectDecoupling;
};

class SessionMetrics : public ::testing::TestWithParam<MetricsCase> {};

TEST_P(SessionMetrics, FactorsFollowTheSportAndTheSeries) {
  const MetricsCase& c = GetParam();
  EfficiencySessionSeries s;
  s.type = c.type;
  s.heartRate = series(0, 600, 1, [](double t) { return 140 + t / 60; });
  if (c.pace) s.pace = constant(0, 600, 1, 300);
  if (c.speed) s.speed = constant(0, 600, 1, 3.3333333);
  if (c.power) s.power = constant(0, 600, 1, 200);
  const auto m = computeEfficiencyMetrics(s);
  if (!c.expectPaceFactor && !c.expectPowerFactor && !c.expectDecoupling) {
    EXPECT_FALSE(m);
    return;
  }
  ASSERT_TRUE(m);
  EXPECT_EQ(m->hrPaceFactor.has_value(), c.expectPaceFactor);
  EXPECT_EQ(m->hrPowerFactor.has_value(), c.expectPowerFactor);
  EXPECT_EQ(m->decoupling.has_value(), c.expectDecoupling);
  EXPECT_EQ(m->runningEconomy, m->hrPaceFactor);
}

INSTANTIATE_TEST_SUITE_P(
    Efficiency, SessionMetrics,
    ::testing::Values(MetricsCase{"runWithPace", "Running", true, false, false, true, false, true},
                      MetricsCase{"runWithSpeedOnly", "trail run", false, true, false, true, false, true},
                      MetricsCase{"rideWithPower", "cycling", false, false, true, false, true, true},
                      MetricsCase{"rideWithPaceOnly", "cycling", true, false, false, false, false, false},
                      MetricsCase{"otherWithPowerAndPace", "rowing", true, false, true, false, true, true},
                      MetricsCase{"otherWithSpeed", "walking", false, true, false, true, false, true},
                      MetricsCase{"otherWithNothing", "yoga", false, false, false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Efficiency, NoHeartRateNoMetrics) {
  EfficiencySessionSeries s;
  s.type = "running";
  s.pace = constant(0, 600, 1, 300);
  EXPECT_FALSE(computeEfficiencyMetrics(s));
}

TEST(Efficiency, RunningPaceDecouplingIsPositiveWhenHeartRateDrifts) {
  EfficiencySessionSeries s;
  s.type = "running";
  s.heartRate = series(0, 600, 1, [](double t) { return t < 300 ? 150 : 160; });
  s.pace = constant(0, 600, 1, 300);
  const auto m = computeEfficiencyMetrics(s);
  ASSERT_TRUE(m && m->decoupling);
  EXPECT_NEAR(*m->decoupling, (2.0 - 300.0 / 160) / 2.0 * 100, 0.05);
}

TEST(Efficiency, MergingKeepsTheFirstLapsValueAtASharedTime) {
  TimedSeries merged{{at(0), 1}, {at(1), 2}};
  mergeFirstWins(merged, {{at(1), 20}, {at(2), 30}});
  EXPECT_EQ(merged, (TimedSeries{{at(0), 1}, {at(1), 2}, {at(2), 30}}));
}

TEST(Efficiency, DrSeilerNeedsTenUsablePointsAndValidThresholds) {
  const TimedSeries hr = constant(0, 8, 1, 150);
  const TimedSeries power = constant(0, 8, 1, 200);  // 9 points
  EXPECT_FALSE(EfficiencyCalculator::calculateDrSeilerDecoupling(hr, 190, power, 250));
  const TimedSeries hr10 = constant(0, 9, 1, 150), power10 = constant(0, 9, 1, 200);
  EXPECT_TRUE(EfficiencyCalculator::calculateDrSeilerDecoupling(hr10, 190, power10, 250));
  EXPECT_FALSE(EfficiencyCalculator::calculateDrSeilerDecoupling(hr10, 0, power10, 250));
  EXPECT_FALSE(EfficiencyCalculator::calculateDrSeilerDecoupling(hr10, 190, power10, 0));
  // Heart rate at the maximum is excluded.
  EXPECT_FALSE(EfficiencyCalculator::calculateDrSeilerDecoupling(constant(0, 9, 1, 190), 190, power10, 250));
}

TEST(Efficiency, DrSeilerDriftUsesTheTrailingMinuteMean) {
  const TimedSeries hr = series(0, 600, 1, [](double t) { return 130 + t / 20; });  // 130 → 160
  const TimedSeries power = constant(0, 600, 1, 200);
  const auto r = EfficiencyCalculator::calculateDrSeilerDecoupling(hr, 200, power, 250);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->points.size(), 601u);
  EXPECT_NEAR(r->finalPowerPercentFtp, 80, 1e-9);
  // Last window holds 540..600 s: mean heart rate 158.5 → 79.25 % of max.
  EXPECT_NEAR(r->finalHrPercentMax, 79.25, 1e-9);
  EXPECT_NEAR(r->driftPoints, -0.75, 1e-9);
  EXPECT_EQ(r->points.back().elapsedSeconds, 600);
}

TEST(Efficiency, MovingAverageKeepsPointsExactlyOnTheWindowEdge) {
  auto pt = [](double s, double v) { return DrSeilerDataPoint{at(s), s, v, v}; };
  const auto onEdge = EfficiencyCalculator::applyMovingAverage({pt(0, 10), pt(60, 20)}, 60);
  EXPECT_DOUBLE_EQ(onEdge[1].powerPercentFtp, 15);
  const auto beyond = EfficiencyCalculator::applyMovingAverage({pt(0, 10), pt(60.001, 20)}, 60);
  EXPECT_DOUBLE_EQ(beyond[1].powerPercentFtp, 20);
  EXPECT_TRUE(EfficiencyCalculator::applyMovingAverage({}, 60).empty());
}

}  // namespace
}  // namespace kestrun::analytics
