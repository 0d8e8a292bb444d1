#include "core/common/timed_samples.h"

#include <gtest/gtest.h>

namespace kestrun {
namespace {

const DateTime kStart = DateTime::utc(2024, 3, 1, 10);

DateTime at(double seconds) { return kStart.add(Duration(static_cast<int64_t>(seconds * 1e6))); }

template <class T>
std::vector<T> values(const TimedSamples<T>& s) {
  std::vector<T> out;
  for (const auto& [_, v] : s) out.push_back(v);
  return out;
}

TEST(SampleSeriesTest, LinearAndStepResampling) {
  const TimedSamples<double> ramp{{at(0), 0.0}, {at(4), 8.0}};
  const auto linear = resampleTimeSeries(ramp);
  EXPECT_EQ(values(linear), (std::vector<double>{0, 2, 4, 6, 8}));
  EXPECT_EQ(linear[3].first, at(3));
  EXPECT_EQ(values(resampleTimeSeriesStep(ramp)), (std::vector<double>{0, 0, 0, 0, 8}));

  // A span under two whole seconds comes back unchanged.
  const TimedSamples<double> shortSpan{{at(0), 10.0}, {at(1.5), 20.0}};
  EXPECT_EQ(resampleTimeSeries(shortSpan), shortSpan);

  // Integers round halves away from zero.
  const TimedSamples<int64_t> ints{{at(0), 0}, {at(2), 1}};
  EXPECT_EQ(values(resampleTimeSeries(ints)), (std::vector<int64_t>{0, 1, 1}));

  EXPECT_TRUE(resampleTimeSeries(TimedSamples<double>{}).empty());
  const TimedSamples<double> single{{at(0), 3.0}};
  EXPECT_EQ(resampleTimeSeries(single), single);
}

TEST(SampleSeriesTest, UnsortedAndFractionalInputs) {
  // Out of time order, with a fractional span: the last output second lies before the last sample.
  const TimedSamples<double> s{{at(3.5), 7.0}, {at(0), 0.0}, {at(2), 4.0}};
  const auto linear = resampleTimeSeries(s);
  ASSERT_EQ(linear.size(), 4u);
  EXPECT_EQ(linear.back().first, at(3));
  // t=3: between 2 s (4.0) and 3.5 s (7.0); whole seconds g = 1, e = 1 gives 7.0.
  EXPECT_EQ(values(linear), (std::vector<double>{0, 2, 4, 7}));
  EXPECT_EQ(values(resampleTimeSeriesStep(s)), (std::vector<double>{0, 0, 4, 4}));
}

TEST(SampleSeriesTest, Aggregates) {
  const TimedSamples<int64_t> hr{{at(0), 100}, {at(1), 101}};
  EXPECT_EQ(averageIntSample(hr), 101);  // 100.5 rounds away from zero
  EXPECT_EQ(minIntSample(hr), 100);
  EXPECT_EQ(maxIntSample(hr), 101);
  EXPECT_EQ(averageIntSample({}), std::nullopt);
  const TimedSamples<double> speed{{at(0), 2.5}, {at(1), 3.5}, {at(2), 1.0}};
  EXPECT_DOUBLE_EQ(*averageDoubleSample(speed), 7.0 / 3);
  EXPECT_EQ(minDoubleSample(speed), 1.0);
  EXPECT_EQ(maxDoubleSample(speed), 3.5);
  EXPECT_EQ(maxDoubleSample({}), std::nullopt);
}

TEST(SampleSeriesTest, WorkoutSeriesUseTheirOwnKind) {
  ResampledWorkoutSamples recorded;
  recorded.heartRate = {{at(0), 100}, {at(2), 120}};
  recorded.distance = {{at(0), 0.0}, {at(2), 10.0}};
  recorded.runningPower = {{at(0), 200.0}, {at(2), 300.0}};
  const auto r = resampleAllWorkoutSamples(recorded);
  EXPECT_EQ(values(r.heartRate), (std::vector<int64_t>{100, 100, 120}));
  EXPECT_EQ(values(r.distance), (std::vector<double>{0, 5, 10}));
  EXPECT_EQ(values(r.runningPower), (std::vector<double>{200, 200, 300}));
  EXPECT_TRUE(r.altitude.empty());
}

}  // namespace
}  // namespace kestrun
