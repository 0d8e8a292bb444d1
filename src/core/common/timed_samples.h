#pragma once
// Time-keyed sample series (one number per instant, in insertion order, instants unique), their aggregates,
// and resampling to one value per second.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/kernel/date_time.h"

namespace kestrun {

template <class T>
using TimedSamples = std::vector<std::pair<DateTime, T>>;

// Mean of the values; absent for an empty series.
std::optional<double> averageDoubleSample(const TimedSamples<double>& samples);
std::optional<double> minDoubleSample(const TimedSamples<double>& samples);
std::optional<double> maxDoubleSample(const TimedSamples<double>& samples);
// Mean rounded to the nearest integer, halves away from zero.
std::optional<int64_t> averageIntSample(const TimedSamples<int64_t>& samples);
std::optional<int64_t> minIntSample(const TimedSamples<int64_t>& samples);
std::optional<int64_t> maxIntSample(const TimedSamples<int64_t>& samples);

namespace sample_detail {

template <class T>
std::vector<size_t> sortedOrder(const TimedSamples<T>& samples) {
  std::vector<size_t> order(samples.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  const bool sorted = std::is_sorted(samples.begin(), samples.end(),
                                     [](const auto& a, const auto& b) { return a.first < b.first; });
  if (!sorted)
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return samples[a].first < samples[b].first; });
  return order;
}

inline int64_t wholeSeconds(const DateTime& from, const DateTime& to) {
  return (to.microsecondsSinceEpoch() - from.microsecondsSinceEpoch()) / 1'000'000;
}

template <class T, bool Linear>
TimedSamples<T> resample(const TimedSamples<T>& samples) {
  if (samples.size() <= 1) return samples;
  const auto order = sortedOrder(samples);
  const auto& first = samples[order.front()].first;
  const auto& last = samples[order.back()].first;
  if (wholeSeconds(first, last) < 2) return samples;

  constexpr int64_t kSecond = 1'000'000;
  const int64_t firstMicros = first.microsecondsSinceEpoch();
  const int64_t lastMicros = last.microsecondsSinceEpoch();
  TimedSamples<T> out{};
  out.reserve(static_cast<size_t>((lastMicros - firstMicros) / kSecond + 1));
  size_t i = 0;  // never moves back: the walk is linear in output seconds plus input samples
  const size_t n = order.size();
  auto keyAt = [&](size_t k) { return samples[order[k]].first.microsecondsSinceEpoch(); };
  for (int64_t t = firstMicros; t <= lastMicros; t += kSecond) {
    const DateTime at = DateTime::fromMicrosecondsSinceEpoch(t, first.isUtc());
    if constexpr (!Linear) {
      while (i + 1 < n && keyAt(i + 1) <= t) ++i;
      out.emplace_back(at, samples[order[i]].second);
    } else {
      while (i + 1 < n && keyAt(i + 1) < t) ++i;
      const T vi = samples[order[i]].second;
      if (keyAt(i) == t || i + 1 >= n) {
        out.emplace_back(at, vi);
        continue;
      }
      const int64_t g = (keyAt(i + 1) - keyAt(i)) / kSecond;
      const int64_t e = (t - keyAt(i)) / kSecond;
      if (g <= 0) {
        out.emplace_back(at, vi);
        continue;
      }
      const double vNext = static_cast<double>(samples[order[i + 1]].second);
      const double v = static_cast<double>(vi) + (vNext - static_cast<double>(vi)) * static_cast<double>(e) /
                                                     static_cast<double>(g);
      if constexpr (std::is_integral_v<T>)
        out.emplace_back(at, static_cast<T>(std::llround(v)));
      else
        out.emplace_back(at, static_cast<T>(v));
    }
  }
  return out;
}

}  // namespace sample_detail

// One value per second from the earliest to the latest sample, interpolated linearly between samples
// (integers rounded, halves away from zero). Spans under two whole seconds come back unchanged.
template <class T>
TimedSamples<T> resampleTimeSeries(const TimedSamples<T>& samples) {
  return sample_detail::resample<T, true>(samples);
}

// The same, holding the latest sample at or before each second.
template <class T>
TimedSamples<T> resampleTimeSeriesStep(const TimedSamples<T>& samples) {
  return sample_detail::resample<T, false>(samples);
}

// The sample series of one workout, as recorded or after resampling.
struct ResampledWorkoutSamples {
  TimedSamples<int64_t> heartRate{};         // step
  TimedSamples<double> distance{};           // linear
  TimedSamples<int64_t> steps{};             // step
  TimedSamples<int64_t> exerciseTime{};      // step
  TimedSamples<double> activeEnergy{};       // linear
  TimedSamples<double> altitude{};           // linear
  TimedSamples<double> cyclingPower{};       // step, and all below
  TimedSamples<double> runningPower{};
  TimedSamples<double> cyclingCadence{};
  TimedSamples<double> cyclingSpeed{};
  TimedSamples<double> runningSpeed{};
  TimedSamples<double> workoutEffortScore{};
  TimedSamples<double> estimatedWorkoutEffortScore{};
  TimedSamples<double> physicalEffort{};
  TimedSamples<double> runningStrideLength{};
  TimedSamples<double> runningGroundContactTime{};
  TimedSamples<double> runningVerticalOscillation{};

  bool operator==(const ResampledWorkoutSamples&) const = default;
};

// Resamples every series by its kind (see the field comments).
ResampledWorkoutSamples resampleAllWorkoutSamples(const ResampledWorkoutSamples& recorded);

}  // namespace kestrun
