// Effort scores: TSS, rTSS and TRIMP as cumulative lap series, and the choice between them.
#include "core/features/training/analytics/training_load_calculator.h"

#include <gtest/gtest.h>

#include <limits>

#include "series_builders.h"

namespace kestrun::analytics {
namespace {

using namespace test;

TEST(EffortScores, OneHourAtFtpScoresOneHundredEndingOnTheLastIntervalStart) {
  const TimedSeries power = constant(0, 3600, 1, 250);
  const TimedSeries tss = TrainingLoadCalculator::calculateTSS(power, 250, seconds(3600));
  ASSERT_EQ(tss.size(), 3600u);
  EXPECT_EQ(tss.back().time, at(3599));
  EXPECT_NEAR(tss.back().value, 100.0, 1e-9);
  EXPECT_NEAR(tss[1799].value, 50.0, 1e-9);
}

TEST(EffortScores, ScoreCoversOnlyTheSampledSpanOfTheLap) {
  const TimedSeries tss = TrainingLoadCalculator::calculateTSS(constant(0, 3599, 1, 250), 250, seconds(3600));
  EXPECT_NEAR(tss.back().value, 100.0 * 3599 / 3600, 1e-9);  // 99.972…
}

TEST(EffortScores, TssNeedsTwentyMinutesOfPowerAndAPositiveNormalizedPower) {
  EXPECT_TRUE(TrainingLoadCalculator::calculateTSS(constant(0, 1199, 1, 250), 250, seconds(1199)).empty());
  EXPECT_FALSE(TrainingLoadCalculator::calculateTSS(constant(0, 1200, 1, 250), 250, seconds(1200)).empty());
  EXPECT_TRUE(TrainingLoadCalculator::calculateTSS(constant(0, 3600, 1, 0), 250, seconds(3600)).empty());
  EXPECT_TRUE(TrainingLoadCalculator::calculateTSS(constant(0, 3600, 1, 250), 250, seconds(0.5)).empty());
  EXPECT_TRUE(TrainingLoadCalculator::calculateTSS({}, 250, seconds(3600)).empty());
}

TEST(EffortScores, FtpBelowOneFallsBackTo200Watts) {
  const TimedSeries tss = TrainingLoadCalculator::calculateTSS(constant(0, 3600, 1, 200), 0, seconds(3600));
  EXPECT_NEAR(tss.back().value, 100.0, 1e-9);
}

TEST(EffortScores, UnsortedInputScoresLikeSorted) {
  TimedSeries power = series(0, 3600, 1, [](double t) { return 150 + std::fmod(t, 97); });
  const TimedSeries expected = TrainingLoadCalculator::calculateTSS(power, 250, seconds(3600));
  std::reverse(power.begin(), power.end());
  EXPECT_EQ(TrainingLoadCalculator::calculateTSS(power, 250, seconds(3600)), expected);
}

TEST(EffortScores, RunningAtThresholdPaceForAnHourScoresOneHundred) {
  const TimedSeries pace = constant(0, 3600, 1, 240);
  const TimedSeries rss = TrainingLoadCalculator::calculateRSS(pace, 240, seconds(3600));
  ASSERT_FALSE(rss.empty());
  EXPECT_NEAR(rss.back().value, 100.0, 1e-9);
  EXPECT_TRUE(TrainingLoadCalculator::calculateRSS(pace, std::nullopt, seconds(3600)).empty());
  EXPECT_TRUE(TrainingLoadCalculator::calculateRSS(pace, 0, seconds(3600)).empty());
}

TEST(EffortScores, APaceThatIsNotPositiveOrNotANumberCountsAsStandingStill) {
  // Half an hour at threshold pace, then half an hour of paces no movement gives: a stopped watch (0),
  // garbage (negative, NaN, infinite). Each counts as speed 0, like a very slow pace would.
  const double bad[] = {0.0, -240.0, std::nan(""), std::numeric_limits<double>::infinity()};
  for (const double value : bad) {
    SCOPED_TRACE(value);
    TimedSeries pace = constant(0, 1799, 1, 240);
    TimedSeries crawling = pace;
    for (int t = 1800; t < 3600; ++t) {
      pace.push_back({at(t), value});
      crawling.push_back({at(t), 1e15});  // a speed of 1e-12 m/s
    }
    const TimedSeries rss = TrainingLoadCalculator::calculateRSS(pace, 240, seconds(3600));
    const TimedSeries reference = TrainingLoadCalculator::calculateRSS(crawling, 240, seconds(3600));
    ASSERT_EQ(rss.size(), reference.size());
    for (const TimedValue& v : rss) ASSERT_TRUE(std::isfinite(v.value));
    EXPECT_NEAR(rss.back().value, reference.back().value, 1e-6);
    EXPECT_GT(rss.back().value, 0.0);
  }
}

struct TrimpCase {
  const char* name;
  TrimpCoefficients coefficients;
  double expected;
};

class TrimpByGender : public ::testing::TestWithParam<TrimpCase> {};

TEST_P(TrimpByGender, OneHourAtHalfReserve) {
  const TimedSeries hr = constant(0, 3600, 1, 120);
  const TimedSeries trimp = TrainingLoadCalculator::calculateTRIMP(hr, 180, 60, GetParam().coefficients);
  ASSERT_EQ(trimp.size(), 3600u);
  EXPECT_NEAR(trimp.back().value, GetParam().expected, 0.005);
}

INSTANTIATE_TEST_SUITE_P(EffortScores, TrimpByGender,
                         ::testing::Values(TrimpCase{"male", TrimpCoefficients::male(), 50.14},
                                           TrimpCase{"female", TrimpCoefficients::female(), 75.37},
                                           TrimpCase{"other", TrimpCoefficients::other(), 63.67}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EffortScores, TrimpClampsHeartRateToTheReserveAndHoldsAcrossGaps) {
  const auto male = TrimpCoefficients::male();
  // Below resting counts nothing; above the maximum counts as x = 1.
  EXPECT_DOUBLE_EQ(TrainingLoadCalculator::calculateTRIMP(constant(0, 600, 1, 50), 180, 60, male).back().value, 0);
  const double atMax = 10 * 1 * 0.64 * std::exp(1.92);
  EXPECT_NEAR(TrainingLoadCalculator::calculateTRIMP(constant(0, 600, 1, 200), 180, 60, male).back().value, atMax,
              1e-9);
  // Ten minutes between two samples count at the rate of the first.
  const TimedSeries gap{{at(0), 200}, {at(600), 60}};
  EXPECT_NEAR(TrainingLoadCalculator::calculateTRIMP(gap, 180, 60, male).back().value, atMax, 1e-9);
}

TEST(EffortScores, TrimpDefaultsAndUnusableReserve) {
  const auto male = TrimpCoefficients::male();
  const TimedSeries hr = constant(0, 600, 1, 125);
  // Resting absent or 0 → 60; maximum below 1 → 190: x = 65/130 = 0.5.
  const double expected = 10 * 0.5 * 0.64 * std::exp(0.96);
  EXPECT_NEAR(TrainingLoadCalculator::calculateTRIMP(hr, 0, std::nullopt, male).back().value, expected, 1e-9);
  EXPECT_NEAR(TrainingLoadCalculator::calculateTRIMP(hr, 0, 0, male).back().value, expected, 1e-9);
  EXPECT_TRUE(TrainingLoadCalculator::calculateTRIMP(hr, 60, 60, male).empty());
  EXPECT_TRUE(TrainingLoadCalculator::calculateTRIMP(constant(0, 0, 1, 120), 180, 60, male).empty());
}

// Samples faster than once a second count their real intervals: the score does not depend on the rate.
TEST(EffortScores, SubSecondSamplingScoresLikeOneHertz) {
  const auto male = TrimpCoefficients::male();
  const double oneHz = TrainingLoadCalculator::calculateTRIMP(constant(0, 3600, 1, 120), 180, 60, male).back().value;
  for (double step : {0.25, 0.5}) {
    SCOPED_TRACE(step);
    EXPECT_NEAR(
        TrainingLoadCalculator::calculateTRIMP(constant(0, 3600, step, 120), 180, 60, male).back().value, oneHz,
        1e-6);
    EXPECT_NEAR(
        TrainingLoadCalculator::calculateTSS(constant(0, 3600, step, 250), 250, seconds(3600)).back().value, 100,
        1e-6);
    EXPECT_NEAR(
        TrainingLoadCalculator::calculateRSS(constant(0, 3600, step, 240), 240, seconds(3600)).back().value, 100,
        1e-6);
  }
}

struct ChoiceCase {
  const char* name;
  const char* type;
  bool power, pace, heartRate;
  std::optional<int> ftpa;
  const char* expected;  // "tss", "rss", "trimp", "none"
};

class EffortChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(EffortChoice, PicksTheScoreBySportAndSamples) {
  const ChoiceCase& c = GetParam();
  const TimedSeries power = constant(0, 3600, 1, 250);
  const TimedSeries pace = constant(0, 3600, 1, 240);
  const TimedSeries hr = constant(0, 3600, 1, 120);
  EffortSettings settings;
  settings.ftp = 250;
  settings.ftpa = c.ftpa;
  settings.maxHeartRate = 180;
  settings.restingHeartRate = 60;
  const TimedSeries none;
  EffortLap lap{c.type, seconds(3600), c.heartRate ? hr : none, c.power ? power : none, c.pace ? pace : none};
  const TimedSeries result = TrainingLoadCalculator::calculateEffortForLap(lap, settings);
  const std::string expected = c.expected;
  if (expected == "none") {
    EXPECT_TRUE(result.empty());
  } else if (expected == "trimp") {
    ASSERT_FALSE(result.empty());
    EXPECT_NEAR(result.back().value, 50.14, 0.005);
  } else {
    ASSERT_FALSE(result.empty());
    EXPECT_NEAR(result.back().value, 100, 1e-9);  // TSS and rTSS at threshold are both 100
  }
}

INSTANTIATE_TEST_SUITE_P(
    EffortScores, EffortChoice,
    ::testing::Values(ChoiceCase{"rideWithPower", "Road Cycling", true, false, true, std::nullopt, "tss"},
                      ChoiceCase{"runWithPace", "trail_running", false, true, true, 240, "rss"},
                      ChoiceCase{"runWithoutThresholdPace", "Running", false, true, true, std::nullopt, "trimp"},
                      ChoiceCase{"runWithPowerOnly", "running", true, false, true, std::nullopt, "trimp"},
                      ChoiceCase{"swimWithHeartRate", "swimming", true, true, true, 240, "trimp"},
                      ChoiceCase{"nothingUsable", "cycling", false, false, false, 240, "none"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EffortScores, ShortRideFallsBackToTrimp) {
  const TimedSeries power = constant(0, 1199, 1, 250);
  const TimedSeries hr = constant(0, 1199, 1, 120);
  EffortSettings settings{250, std::nullopt, 180, 60, TrimpCoefficients::male()};
  const TimedSeries result =
      TrainingLoadCalculator::calculateEffortForLap({"ride", seconds(1199), hr, power, {}}, settings);
  ASSERT_FALSE(result.empty());
  EXPECT_NEAR(result.back().value, 1199.0 / 60 * 0.5 * 0.64 * std::exp(0.96), 1e-9);
}

TEST(EffortScores, SessionTotalSumsLapFinalsAndSkipsEmptyLaps) {
  const std::vector<TimedSeries> laps{{{at(0), 1}, {at(1), 10}}, {}, {{at(5), 0}, {at(6), 32.5}}};
  EXPECT_DOUBLE_EQ(TrainingLoadCalculator::totalEffort(laps), 42.5);
  EXPECT_DOUBLE_EQ(TrainingLoadCalculator::totalEffort({}), 0);
}

}  // namespace
}  // namespace kestrun::analytics
