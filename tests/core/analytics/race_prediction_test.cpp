// Race detection, Riegel predictions, the best prediction from other results and age grading.
#include "core/features/training/analytics/race_prediction.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrun::analytics {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(RaceDetection, WithinThreePercentOfAStandardDistanceAndHardEnough) {
  struct Case {
    double meters;
    std::optional<int> hrAverage;
    int maxHr;
    const char* expected;  // nullptr: no race
  };
  for (const Case& c : {Case{5150, std::nullopt, 190, "5K"}, Case{5151, std::nullopt, 190, nullptr},
                        Case{10000, 170, 190, nullptr}, Case{10000, 171, 190, "10K"},
                        Case{10000, std::nullopt, 190, "10K"}, Case{10000, 120, 0, "10K"},
                        Case{42195, 175, 190, "Marathon"}, Case{7000, 180, 190, nullptr}}) {
    const auto r = detectRaceFromSession(c.hrAverage, seconds(2400), c.maxHr, c.meters);
    if (!c.expected) {
      EXPECT_FALSE(r) << c.meters;
    } else {
      ASSERT_TRUE(r) << c.meters;
      EXPECT_EQ(r->distance.label, c.expected);
    }
  }
  EXPECT_FALSE(detectRaceFromSession(std::nullopt, seconds(0), 190, 5000));
  EXPECT_FALSE(detectRaceFromSession(std::nullopt, seconds(1200), 190, 0));
}

TEST(RacePrediction, RiegelFromAMarathon) {
  const Duration tenK = riegelPredict(hours(3), 42195, 10000);
  const double expectedMs = std::round(10800 * std::pow(10000 / 42195.0, 1.06) * 1000);
  EXPECT_EQ(tenK, milliseconds(static_cast<int64_t>(expectedMs)));
  EXPECT_NEAR(std::chrono::duration<double>(tenK).count(), 2347.724, 1e-3);
  EXPECT_EQ(riegelPredict(hours(3), 0, 10000), Duration::zero());
  EXPECT_EQ(riegelPredict(Duration::zero(), 42195, 10000), Duration::zero());

  const auto predictions = predictStandardRaces(hours(3), 42195);
  ASSERT_EQ(predictions.size(), 6u);
  EXPECT_EQ(predictions.front().label, "1 mi");
  EXPECT_EQ(predictions.back().label, "Marathon");
  EXPECT_EQ(predictions.back().predictedTime, hours(3));
  EXPECT_TRUE(predictStandardRaces(hours(3), 0).empty());
}

RaceResult result(std::string id, double meters, Duration time) {
  RaceResult r;
  r.id = std::move(id);
  r.distanceMeters = meters;
  r.time = time;
  return r;
}

TEST(RacePrediction, BestPredictionLeavesOutTheComparedResult) {
  const std::vector<RaceResult> results{result("a", 10000, seconds(2400)), result("b", 5000, seconds(1100)),
                                        result("c", 5000, seconds(0))};
  EXPECT_FALSE(predictRaceTimeFromResults({results[0]}, "a", 10000));
  const auto best = predictRaceTimeFromResults(results, "a", 10000);
  ASSERT_TRUE(best);
  EXPECT_EQ(*best, riegelPredict(seconds(1100), 5000, 10000));

  const RaceComparison beaten = buildRaceComparison(std::nullopt, false, best, results[0]);
  ASSERT_TRUE(beaten.delta);
  EXPECT_EQ(*beaten.delta, seconds(2400) - *best);
  EXPECT_FALSE(beaten.beatPrediction());
  EXPECT_FALSE(beaten.ageGradePercent);

  const RaceComparison none = buildRaceComparison(30, false, std::nullopt, results[0]);
  EXPECT_FALSE(none.delta);
  ASSERT_TRUE(none.ageGradePercent);
}

TEST(AgeGrading, FactorAndReferencePerformances) {
  EXPECT_DOUBLE_EQ(approximateAgeFactor(35), 1.0);
  EXPECT_NEAR(approximateAgeFactor(36), 0.993, 1e-12);
  EXPECT_NEAR(approximateAgeFactor(45), 0.93, 1e-12);
  EXPECT_DOUBLE_EQ(approximateAgeFactor(120), 0.5);

  EXPECT_NEAR(approximateAgeGrading(30, false, seconds(1571), 10000)->ageGradePercent, 100, 1e-9);
  EXPECT_NEAR(approximateAgeGrading(30, true, seconds(1773), 10000)->ageGradePercent, 100, 1e-9);
  const auto older = approximateAgeGrading(45, false, seconds(1000), 5000);
  ASSERT_TRUE(older);
  EXPECT_EQ(older->ageGradedTime, milliseconds(930000));
  EXPECT_NEAR(older->ageGradePercent, 1571 * std::pow(0.5, 1.06) / 930 * 100, 1e-9);
  EXPECT_FALSE(approximateAgeGrading(0, false, seconds(1571), 10000));
}

}  // namespace
}  // namespace kestrun::analytics
