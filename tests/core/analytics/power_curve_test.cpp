// Mean-maximal power per duration, sport keys, the critical-power fit and eFTP.
#include "core/features/training/analytics/power_curve.h"

#include <gtest/gtest.h>

#include "core/features/training/analytics/sample_windows.h"
#include "series_builders.h"

namespace kestrun::analytics {
namespace {

using namespace test;

std::vector<int> durationsOf(const std::vector<PowerCurvePoint>& points) {
  std::vector<int> out;
  for (const auto& p : points) out.push_back(p.durationSeconds);
  return out;
}

std::vector<PowerCurvePoint> mmp(const TimedSeries& s) {
  return PowerCurveMmpCalculator::calculate(s, "session-1", DateTime::utc(2024, 5, 1, 8), "cycling");
}

TEST(PowerCurve, OneMinuteSeriesCoversUpToSixtySecondsWithEightyPercentWindows) {
  // Rising power: the best 60 s window is the latest one that still holds 49 of 61 expected samples.
  const auto points = mmp(series(0, 60, 1, [](double t) { return 100 + t; }));
  EXPECT_EQ(durationsOf(points), (std::vector<int>{5, 15, 30, 60}));
  const PowerCurvePoint& minute = points.back();
  EXPECT_EQ(minute.effortStartAt, at(12));  // the 13th sample
  EXPECT_NEAR(minute.avgPowerW, 100 + (12 + 60) / 2.0, 1e-9);
  EXPECT_EQ(minute.sessionId, "session-1");
  EXPECT_EQ(minute.sportType, "cycling");
}

TEST(PowerCurve, SixteenMinuteRideHasATwentyMinutePointFifteenDoesNot) {
  EXPECT_EQ(durationsOf(mmp(constant(0, 960, 1, 200))).back(), 1200);
  EXPECT_EQ(durationsOf(mmp(constant(0, 900, 1, 200))).back(), 600);
}

TEST(PowerCurve, GapsLongerThanTwoSecondsBreakWindows) {
  TimedSeries s = constant(0, 100, 1, 100);
  for (const TimedValue& v : series(103, 190, 1, [](double) { return 300; })) s.push_back(v);
  const auto points = mmp(s);
  ASSERT_EQ(durationsOf(points), (std::vector<int>{5, 15, 30, 60}));
  EXPECT_NEAR(points[3].avgPowerW, 300, 1e-9);  // only windows after the gap reach 300 W
  EXPECT_GE(points[3].effortStartAt, at(103));
}

TEST(PowerCurve, TwoSecondSamplingExpectsFewerSamples) {
  EXPECT_NEAR(WindowSearch({at(0), at(2), at(4), at(6)}, {1, 1, 1, 1}).samplingInterval(), 2.0, 1e-12);
  const auto points = mmp(constant(0, 400, 2, 150));
  const auto d = durationsOf(points);
  EXPECT_EQ(d.front(), 15);  // 3 of 4 expected samples is too few for 5 s
  EXPECT_NE(std::find(d.begin(), d.end(), 300), d.end());
}

TEST(PowerCurve, EqualMeansKeepTheEarlierWindowAndBadValuesAreSkipped) {
  TimedSeries s = constant(0, 120, 1, 200);
  s[50].value = -5;
  s[51].value = std::numeric_limits<double>::quiet_NaN();
  const auto points = mmp(s);
  ASSERT_FALSE(points.empty());
  EXPECT_EQ(points.front().effortStartAt, at(0));
  EXPECT_NEAR(points.front().avgPowerW, 200, 1e-9);
  // Zeros are averaged in.
  const auto coasting = mmp(series(0, 60, 1, [](double t) { return t < 30 ? 0 : 100; }));
  EXPECT_NEAR(coasting.back().avgPowerW, 100.0 * 31 / 49, 1e-9);
}

TEST(PowerCurve, TooFewSamplesGiveNoPoints) {
  EXPECT_TRUE(mmp({}).empty());
  EXPECT_TRUE(mmp({{at(0), 100}, {at(1), -1}}).empty());
}

TEST(PowerCurve, SportTypesNormaliseToFourKeys) {
  const std::vector<std::pair<const char*, const char*>> cases{
      {"", "other"},          {"  ", "other"},          {"E-Bike Ride", "cycling"}, {"Road Cycling", "cycling"},
      {"MTB", "cycling"},     {"treadmill_running", "running"}, {"Jogging", "running"}, {"indoor_rowing", "rowing"},
      {"SkiErg", "rowing"},   {"strength_training", "other"},   {"bike_run_brick", "cycling"}};
  for (auto [type, key] : cases) EXPECT_EQ(normalizePowerCurveSportType(type), key) << type;
}

PowerCurvePoint point(int duration, double watts, DateTime sessionStart = DateTime::utc(2024, 1, 1),
                      std::string session = "s") {
  return {duration, watts, "cycling", sessionStart, std::move(session), sessionStart};
}

TEST(PowerCurve, CriticalPowerFitOfThreeEfforts) {
  const std::vector<PowerCurvePoint> points{point(60, 500), point(300, 400), point(600, 340), point(1200, 300)};
  const auto model = PowerCurveCpModelFitter::fit(points);
  ASSERT_TRUE(model);
  EXPECT_NEAR(model->cp, 270.0, 0.05);
  EXPECT_NEAR(model->wPrime, 39428.6, 0.05);
  EXPECT_NEAR(*PowerCurveEftpEstimator::estimate(model, points), 285, 1e-9);
}

TEST(PowerCurve, ExactModelIsRecoveredAndRisingPowerHasNoModel) {
  auto exact = [](int t) { return 250 + 20000.0 / t; };
  const auto model = PowerCurveCpModelFitter::fit({point(300, exact(300)), point(600, exact(600)), point(1200, exact(1200))});
  ASSERT_TRUE(model);
  EXPECT_NEAR(model->cp, 250, 1e-6);
  EXPECT_NEAR(model->wPrime, 20000, 1e-4);
  EXPECT_FALSE(PowerCurveCpModelFitter::fit({point(300, 280), point(600, 290), point(1200, 300)}));
  EXPECT_FALSE(PowerCurveCpModelFitter::fit({point(600, 340), point(1200, 300)}));
}

TEST(PowerCurve, EftpFallsBackToTheModelsTwentyMinutePower) {
  const PowerCurveCpModel model{250, 24000};
  EXPECT_NEAR(*PowerCurveEftpEstimator::estimate(model, {point(300, 330)}), 0.95 * 270, 1e-9);
  EXPECT_NEAR(*PowerCurveEftpEstimator::estimate(std::nullopt, {point(1200, 300)}), 285, 1e-9);
  EXPECT_FALSE(PowerCurveEftpEstimator::estimate(std::nullopt, {point(600, 300)}));
}

TEST(PowerCurve, BestPerDurationPrefersHigherPowerThenTheLaterSession) {
  const DateTime older = DateTime::utc(2024, 1, 1), newer = DateTime::utc(2024, 2, 1);
  const auto best = pickBestByDuration({point(300, 350, older, "a"), point(300, 350 + 1e-10, newer, "b"),
                                        point(600, 320, newer, "b"), point(600, 330, older, "a")});
  EXPECT_EQ(best.at(300).sessionId, "b");
  EXPECT_EQ(best.at(600).sessionId, "a");
  const PowerCurveSummary summary = summarizePowerCurve({point(1200, 300), point(300, 400), point(600, 340)});
  EXPECT_EQ(durationsOf(summary.points), (std::vector<int>{300, 600, 1200}));
  EXPECT_TRUE(summary.cpModel);
  EXPECT_NEAR(*summary.eftp, 285, 1e-9);
}

}  // namespace
}  // namespace kestrun::analytics
