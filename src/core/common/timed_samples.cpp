#include "core/common/timed_samples.h"

#include <functional>

namespace kestrun {
namespace {

template <class T, class Better>
std::optional<T> extreme(const TimedSamples<T>& samples, Better better) {
  if (samples.empty()) return std::nullopt;
  T best = samples.front().second;
  for (const auto& [_, v] : samples)
    if (better(v, best)) best = v;
  return best;
}

template <class T>
double mean(const TimedSamples<T>& samples) {
  double total = 0;
  for (const auto& [_, v] : samples) total += static_cast<double>(v);
  return total / static_cast<double>(samples.size());
}

}  // namespace

std::optional<double> averageDoubleSample(const TimedSamples<double>& s) {
  if (s.empty()) return std::nullopt;
  return mean(s);
}
std::optional<double> minDoubleSample(const TimedSamples<double>& s) { return extreme(s, std::less<double>()); }
std::optional<double> maxDoubleSample(const TimedSamples<double>& s) { return extreme(s, std::greater<double>()); }

std::optional<int64_t> averageIntSample(const TimedSamples<int64_t>& s) {
  if (s.empty()) return std::nullopt;
  return static_cast<int64_t>(std::llround(mean(s)));
}
std::optional<int64_t> minIntSample(const TimedSamples<int64_t>& s) { return extreme(s, std::less<int64_t>()); }
std::optional<int64_t> maxIntSample(const TimedSamples<int64_t>& s) { return extreme(s, std::greater<int64_t>()); }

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
