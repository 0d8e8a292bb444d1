// Effort scores and the mean-maximal power curve of a five-hour 1 Hz ride, and the daily load series
// over ten years of training.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/features/training/analytics/daily_effort_aggregator.h"
#include "core/features/training/analytics/power_curve.h"
#include "core/features/training/analytics/training_load_calculator.h"

namespace {

using namespace kestrun;
using namespace kestrun::analytics;

const DateTime kStart = DateTime::utc(2024, 6, 1, 7);

TimedSeries fiveHourRide(bool heartRate) {
  TimedSeries s;
  s.reserve(5 * 3600 + 1);
  for (int t = 0; t <= 5 * 3600; ++t) {
    const double power = 200 + 70 * std::sin(t / 300.0) + 30 * std::sin(t / 13.0);
    s.push_back({kStart.add(std::chrono::seconds(t)), heartRate ? 100 + 0.25 * power : power});
  }
  return s;
}

void BM_EffortScoresFiveHourRide(benchmark::State& state) {
  const TimedSeries power = fiveHourRide(false);
  const TimedSeries hr = fiveHourRide(true);
  const EffortSettings settings{250, 270, 185, 50, TrimpCoefficients::male()};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        TrainingLoadCalculator::calculateEffortForLap({"cycling", std::chrono::hours(5), hr, power, {}}, settings));
    benchmark::DoNotOptimize(TrainingLoadCalculator::calculateTRIMP(hr, 185, 50, settings.trimp));
  }
}
BENCHMARK(BM_EffortScoresFiveHourRide)->Unit(benchmark::kMillisecond);

void BM_PowerCurveFiveHourRide(benchmark::State& state) {
  const TimedSeries power = fiveHourRide(false);
  for (auto _ : state) {
    benchmark::DoNotOptimize(PowerCurveMmpCalculator::calculate(power, "ride", kStart, "cycling"));
  }
}
BENCHMARK(BM_PowerCurveFiveHourRide)->Unit(benchmark::kMillisecond);

void BM_DailyLoadTenYears(benchmark::State& state) {
  TimedSeries daily;
  DateTime day = DateTime::local(2015, 1, 1);
  for (int i = 0; i < 3653; ++i, day = day.addDays(1)) {
    if (i % 7 != 3) daily.push_back({day, 40.0 + (i * 37 % 90)});
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(DailyEffortAggregator::calculateTrainingLoad(daily));
  }
}
BENCHMARK(BM_DailyLoadTenYears)->Unit(benchmark::kMillisecond);

}  // namespace
