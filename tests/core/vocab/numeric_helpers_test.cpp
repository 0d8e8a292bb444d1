#include "core/common/numeric_helpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrun {
namespace {

struct Lap {
  int64_t steps;
  double speed;
};

TEST(NumericHelpersTest, Reductions) {
  const std::vector<double> values{1, 2, 4};
  auto id = [](double v) { return v; };
  EXPECT_NEAR(calcAverage(values, id), 2.3333, 1e-4);
  EXPECT_EQ(calcAverage(std::vector<double>{}, id), 0);
  EXPECT_EQ(findHighest(values, id), 4);

  const std::vector<Lap> laps{{10, 2.5}, {30, 3.5}, {20, 0}};
  auto steps = [](const Lap& l) { return l.steps; };
  const auto total = sumFromLaps(laps, steps);
  static_assert(std::is_same_v<decltype(total), const int64_t>, "integers stay integers");
  EXPECT_EQ(total, 60);
  const double highest = findHighestFromLaps(laps, steps);  // a real even for integer laps
  EXPECT_EQ(highest, 30.0);
  EXPECT_EQ(calcAverageFromLaps(laps, [](const Lap& l) { return l.speed; }), 2.0);  // the 0 lap counts
  EXPECT_EQ(findHighestFromLaps(std::vector<Lap>{}, steps), 0.0);
  EXPECT_EQ(sum(std::vector<Lap>{}, steps), 0);
}

std::vector<DateTime> timesAt(std::initializer_list<double> seconds) {
  std::vector<DateTime> out;
  for (double s : seconds) out.push_back(DateTime::fromMicrosecondsSinceEpoch(static_cast<int64_t>(s * 1e6), true));
  return out;
}

TEST(NumericHelpersTest, SlidingWindowHelpers) {
  EXPECT_EQ(buildBadGapPrefix(timesAt({0, 1, 4, 5})), (std::vector<int64_t>{0, 0, 1, 1}));
  EXPECT_EQ(buildBadGapPrefix(timesAt({0, 2, 4})), (std::vector<int64_t>{0, 0, 0}));
  EXPECT_EQ(buildBadGapPrefix(timesAt({0, 2.001})), (std::vector<int64_t>{0, 1}));
  EXPECT_EQ(buildPrefixSums({1.5, 2, 3}), (std::vector<double>{0, 1.5, 3.5, 6.5}));

  struct Case {
    std::vector<DateTime> times;
    double expected;
  } cases[] = {
      {timesAt({0, 1, 2, 32, 34}), 1.0},     // gaps 1, 1, 30 (ignored), 2
      {timesAt({0, 0.2, 0.4, 0.6}), 0.5},
      {timesAt({0, 8, 16}), 5.0},
      {timesAt({0}), 1.0},
      {timesAt({0, 0, 20}), 1.0},            // nothing kept
      {timesAt({0, 1, 3, 6, 10}), 2.5},      // even count: mean of the middle two
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(estimateSamplingInterval(c.times), c.expected);
}

TEST(NumericHelpersTest, SportTypes) {
  struct Case {
    const char* type;
    bool running, cycling;
  } cases[] = {
      {"Trail Running", true, false}, {"Treadmill", true, false}, {"JOGGING", true, false},
      {"Spinning", false, true},      {"E-Bike Ride", false, true}, {"Trail Ride", true, true},
      {"Swim", false, false},         {"MTB", false, true},         {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SportClassifier::isRunningType(c.type), c.running) << c.type;
    EXPECT_EQ(SportClassifier::isCyclingType(c.type), c.cycling) << c.type;
  }
}

TEST(NumericHelpersTest, UnitConversions) {
  EXPECT_EQ(calculatePaceFromSpeed(4), 250);
  EXPECT_EQ(calculatePaceFromSpeed(0), 0);
  EXPECT_EQ(calculatePaceFromSpeed(-1), 0);
  EXPECT_TRUE(std::isnan(calculatePaceFromSpeed(std::nan(""))));
  EXPECT_DOUBLE_EQ(speedMetersPerSecondToMilesPerHour(10), 22.3694);
  EXPECT_DOUBLE_EQ(convertValueToMiles(10), 6.21371);
}

}  // namespace
}  // namespace kestrun
