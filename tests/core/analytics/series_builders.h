#pragma once
// Small builders of sample series for the analytics tests.
#include <cmath>
#include <functional>

#include "core/features/training/analytics/sample_series.h"

namespace kestrun::analytics::test {

inline DateTime at(double seconds, DateTime origin = DateTime::utc(2024, 5, 1, 8)) {
  return origin.add(Duration(static_cast<int64_t>(std::llround(seconds * 1e6))));
}

// Samples every `step` seconds from `from` to `to` inclusive, valued by `value(t)`.
inline TimedSeries series(double from, double to, double step, const std::function<double(double)>& value) {
  TimedSeries out;
  const auto count = static_cast<int64_t>(std::llround((to - from) / step));
  for (int64_t i = 0; i <= count; ++i) {
    const double t = from + static_cast<double>(i) * step;
    out.push_back({at(t), value(t)});
  }
  return out;
}

inline TimedSeries constant(double from, double to, double step, double value) {
  return series(from, to, step, [value](double) { return value; });
}

inline Duration seconds(double s) { return Duration(static_cast<int64_t>(std::llround(s * 1e6))); }

}  // namespace kestrun::analytics::test
