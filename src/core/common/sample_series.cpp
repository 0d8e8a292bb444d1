#include "core/common/sample_series.h"

#include <functional>

namespace kestrun {
namespace {

template <class T, class Better>
std::optional<T> extreme(const SampleSeries<T>& samples, Better better) {
  if (samples.empty()) return std::nullopt;
  T best = samples.front().second;
  for (const auto& [_, v] : samples)
    if (better(v, best)) best = v;
  return best;
}

template <class T>
double mean(const SampleSeries<T>& samples) {
  double total = 0;
  for (const auto& [_, v] : samples) total += static_cast<double>(v);
  return total / static_cast<double>(samples.size());
}

}  // namespace

std::optional<double> averageDoubleSample(const SampleSeries<double>& s) {
  if (s.empty()) return std::nullopt;
  return mean(s);
}
std::optional<double> minDoubleSample(const SampleSeries<double>& s) { return extreme(s, std::less<double>()); }
std::optional<double> maxDoubleSample(const SampleSeries<double>& s) { return extreme(s, std::greater<double>()); }

std::optional<int64_t> averageIntSample(const SampleSeries<int64_t>& s) {
  if (s.empty()) return std::nullopt;
  return static_cast<int64_t>(std::llround(mean(s)));
}
std::optional<int64_t> minIntSample(const SampleSeries<int64_t>& s) { return extreme(s, std::less<int64_t>()); }
std::optional<int64_t> maxIntSample(const SampleSeries<int64_t>& s) { return extreme(s, std::greater<int64_t>()); }

ResampledWorkoutSamples resampleAllWorkoutSamples(const ResampledWorkoutSamples& r) {
  ResampledWorkoutSamples out;
  out.heartRate = resampleTimeSeriesStep(r.heartRate);
  out.distance = resampleTimeSeries(r.distance);
  out.steps = resampleTimeSeriesStep(r.steps);
  out.exerciseTime = resampleTimeSeriesStep(r.exerciseTime);
  out.activeEnergy = resampleTimeSeries(r.activeEnergy);
  out.altitude = resampleTimeSeries(r.altitude);
  out.cyclingPower = resampleTimeSeriesStep(r.cyclingPower);
  out.runningPower = resampleTimeSeriesStep(r.runningPower);
  out.cyclingCadence = resampleTimeSeriesStep(r.cyclingCadence);
  out.cyclingSpeed = resampleTimeSeriesStep(r.cyclingSpeed);
  out.runningSpeed = resampleTimeSeriesStep(r.runningSpeed);
  out.workoutEffortScore = resampleTimeSeriesStep(r.workoutEffortScore);
  out.estimatedWorkoutEffortScore = resampleTimeSeriesStep(r.estimatedWorkoutEffortScore);
  out.physicalEffort = resampleTimeSeriesStep(r.physicalEffort);
  out.runningStrideLength = resampleTimeSeriesStep(r.runningStrideLength);
  out.runningGroundContactTime = resampleTimeSeriesStep(r.runningGroundContactTime);
  out.runningVerticalOscillation = resampleTimeSeriesStep(r.runningVerticalOscillation);
  return out;
}

}  // namespace kestrun
