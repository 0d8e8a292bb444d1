#pragma once
// Time-keyed sample series as the analytics read them: a value per timestamp, kept in a plain vector.
// The session model's maps are turned into these by the adapters, so every computation here is a pure
// function of vectors that tests build in a line.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/kernel/date_time.h"

namespace kestrun::analytics {

struct TimedValue {
  DateTime time;
  double value = 0;
  bool operator==(const TimedValue&) const = default;
};

using TimedSeries = std::vector<TimedValue>;

// A copy ordered by time; entries with equal times keep their order.
inline TimedSeries sortedByTime(TimedSeries series) {
  std::stable_sort(series.begin(), series.end(),
                   [](const TimedValue& a, const TimedValue& b) { return a.time < b.time; });
  return series;
}

inline bool isSortedByTime(const TimedSeries& series) {
  return std::is_sorted(series.begin(), series.end(),
                        [](const TimedValue& a, const TimedValue& b) { return a.time < b.time; });
}

// The real time from `from` to `to` in seconds, fractions included.
inline double secondsBetween(const DateTime& from, const DateTime& to) {
  return static_cast<double>(to.microsecondsSinceEpoch() - from.microsecondsSinceEpoch()) / 1e6;
}

// Whole seconds from `from` to `to`, truncated toward zero.
inline int64_t wholeSecondsBetween(const DateTime& from, const DateTime& to) {
  return (to.microsecondsSinceEpoch() - from.microsecondsSinceEpoch()) / 1000000;
}

inline double wholeSeconds(Duration d) { return static_cast<double>(d.count() / 1000000); }

}  // namespace kestrun::analytics
