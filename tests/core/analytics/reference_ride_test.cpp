// A generated two-hour ride checked against a deliberately naive calculation written straight from the
// definitions (window end points, the 80 % coverage rule, the TRIMP coefficients), sharing no code with the
// analytics: normalised power, TSS, TRIMP and the mean-maximal powers must agree to 0.1 %.
#include <gtest/gtest.h>

#include <cmath>

#include "core/features/training/analytics/power_curve.h"
#include "core/features/training/analytics/training_load_calculator.h"
#include "series_builders.h"

namespace kestrun::analytics {
namespace {

struct Ride {
  std::vector<double> t;  // seconds from the start
  std::vector<double> power;
  std::vector<double> hr;
};

// Two hours at 1 Hz: a wave around 210 W, a one-minute 380 W effort every ten minutes, coasting stretches,
// and a 3-second recording gap at 45 minutes.
Ride generateRide() {
  Ride r;
  for (int s = 0; s <= 7200; ++s) {
    if (s > 2700 && s < 2703) continue;
    double p = 210 + 60 * std::sin(s / 240.0) + 25 * std::sin(s / 17.0);
    if (s % 600 >= 300 && s % 600 < 360) p = 380;
    if (s % 900 >= 880) p = 0;
    r.t.push_back(s);
    r.power.push_back(p);
    r.hr.push_back(110 + 0.18 * p + 10 * std::sin(s / 1800.0));
  }
  return r;
}

double naiveNormalizedPower(const Ride& r) {
  const int span = static_cast<int>(r.t.back() - r.t.front());
  std::vector<double> perSecond;
  for (int i = 0; i < span; ++i) {
    double v = 0;
    for (size_t k = 0; k < r.t.size() && r.t[k] <= r.t.front() + i; ++k) v = r.power[k];
    perSecond.push_back(v);
  }
  double fourth = 0;
  int count = 0;
  for (int end = 29; end < span; ++end) {
    double sum = 0;
    for (int k = end - 29; k <= end; ++k) sum += perSecond[k];
    fourth += std::pow(sum / 30, 4);
    ++count;
  }
  return std::pow(fourth / count, 0.25);
}

double naiveBestMeanPower(const Ride& r, int duration) {
  // Sampling interval: the median gap of up to 10 s, here 1 s; the expected count includes both ends.
  const double expected = duration + 1;
  double best = -1;
  for (size_t j = 0; j < r.t.size(); ++j) {
    double sum = 0;
    int count = 0;
    bool gap = false;
    for (size_t k = j; k < r.t.size() && r.t[k] <= r.t[j] + duration; ++k) {
      if (k > j && r.t[k] - r.t[k - 1] > 2) gap = true;
      sum += r.power[k];
      ++count;
    }
    if (gap || count < 0.8 * expected) continue;
    best = std::max(best, sum / count);
  }
  return best;
}

TEST(ReferenceRide, ScoresAndBestPowersMatchANaiveCalculation) {
  const Ride ride = generateRide();
  TimedSeries power, hr;
  for (size_t i = 0; i < ride.t.size(); ++i) {
    power.push_back({test::at(ride.t[i]), ride.power[i]});
    hr.push_back({test::at(ride.t[i]), ride.hr[i]});
  }
  const int ftp = 240;
  const double lapSeconds = 7200;

  const double np = naiveNormalizedPower(ride);
  const auto computedNp = TrainingLoadCalculator::calculateNormalizedPowerPublic(power);
  ASSERT_TRUE(computedNp);
  EXPECT_NEAR(*computedNp, np, np * 1e-3);

  const double intensity = np / ftp;
  const double tss = lapSeconds * np * intensity / (ftp * 3600.0) * 100;  // samples cover the whole lap
  const TimedSeries computedTss = TrainingLoadCalculator::calculateTSS(power, ftp, test::seconds(lapSeconds));
  EXPECT_NEAR(computedTss.back().value, tss, tss * 1e-3);

  double trimp = 0;
  for (size_t i = 0; i + 1 < ride.t.size(); ++i) {
    const double x = std::min(1.0, std::max(0.0, (ride.hr[i] - 55) / (185.0 - 55)));
    trimp += (ride.t[i + 1] - ride.t[i]) / 60 * x * 0.64 * std::exp(1.92 * x);
  }
  const TimedSeries computedTrimp = TrainingLoadCalculator::calculateTRIMP(hr, 185, 55, TrimpCoefficients::male());
  EXPECT_NEAR(computedTrimp.back().value, trimp, trimp * 1e-3);

  const auto points = PowerCurveMmpCalculator::calculate(power, "ride", test::at(0), "cycling");
  ASSERT_EQ(points.size(), kPowerCurveDurations.size());
  for (const PowerCurvePoint& p : points) {
    const double expected = naiveBestMeanPower(ride, p.durationSeconds);
    EXPECT_NEAR(p.avgPowerW, expected, expected * 1e-3) << p.durationSeconds;
  }
}

}  // namespace
}  // namespace kestrun::analytics
