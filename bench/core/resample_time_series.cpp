// 1 Hz resampling of a 5-hour workout series recorded at irregular intervals.
#include <benchmark/benchmark.h>

#include <random>

#include "core/common/timed_samples.h"

namespace {

using namespace kestrun;

template <class T>
TimedSamples<T> fiveHourSeries() {
  TimedSamples<T> s;
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> gapMillis(300, 4000);
  const DateTime start = DateTime::utc(2024, 6, 1, 6);
  int64_t t = 0;
  double value = 120;
  while (t < 5LL * 3600 * 1000) {
    value += static_cast<double>(rng() % 7) - 3.0;
    s.emplace_back(start.add(std::chrono::milliseconds(t)), static_cast<T>(value));
    t += gapMillis(rng);
  }
  return s;
}

void BM_ResampleLinearDouble(benchmark::State& state) {
  const auto series = fiveHourSeries<double>();
  for (auto _ : state) benchmark::DoNotOptimize(resampleTimeSeries(series));
  state.SetItemsProcessed(state.iterations() * 5 * 3600);
}
BENCHMARK(BM_ResampleLinearDouble)->Unit(benchmark::kMillisecond);

void BM_ResampleStepInt(benchmark::State& state) {
  const auto series = fiveHourSeries<int64_t>();
  for (auto _ : state) benchmark::DoNotOptimize(resampleTimeSeriesStep(series));
  state.SetItemsProcessed(state.iterations() * 5 * 3600);
}
BENCHMARK(BM_ResampleStepInt)->Unit(benchmark::kMillisecond);

void BM_ResampleAllWorkoutSeries(benchmark::State& state) {
  ResampledWorkoutSamples recorded;
  recorded.heartRate = fiveHourSeries<int64_t>();
  recorded.distance = fiveHourSeries<double>();
  recorded.altitude = fiveHourSeries<double>();
  recorded.runningPower = fiveHourSeries<double>();
  recorded.runningSpeed = fiveHourSeries<double>();
  for (auto _ : state) benchmark::DoNotOptimize(resampleAllWorkoutSamples(recorded));
}
BENCHMARK(BM_ResampleAllWorkoutSeries)->Unit(benchmark::kMillisecond);

}  // namespace
