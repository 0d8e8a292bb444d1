#pragma once
// Summary reductions over laps and sample lists, sliding-window helpers for best-effort analyses,
// sport keyword tests and unit conversions.
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/kernel/date_time.h"

namespace kestrun {

// Sum of the selected numbers; 0 for an empty list. The result keeps the selector's kind.
template <class T, class Select>
auto sum(const std::vector<T>& items, Select select) {
  using N = std::decay_t<decltype(select(items.front()))>;
  N total{};
  for (const auto& item : items) total += select(item);
  return total;
}

// Largest selected number; 0 for an empty list.
template <class T, class Select>
auto findHighest(const std::vector<T>& items, Select select) {
  using N = std::decay_t<decltype(select(items.front()))>;
  if (items.empty()) return N{};
  N best = select(items.front());
  for (const auto& item : items) {
    const N v = select(item);
    if (v >= best) best = v;
  }
  return best;
}

// Sum ÷ element count: every element counts, so a selector yielding 0 for a missing value counts it as 0.
template <class T, class Select>
double calcAverage(const std::vector<T>& items, Select select) {
  if (items.empty()) return 0;
  return static_cast<double>(sum(items, select)) / static_cast<double>(items.size());
}

template <class Lap, class Select>
auto sumFromLaps(const std::vector<Lap>& laps, Select select) {
  return sum(laps, select);
}

// Always a real; of equal values the later one wins.
template <class Lap, class Select>
double findHighestFromLaps(const std::vector<Lap>& laps, Select select) {
  if (laps.empty()) return 0.0;
  return static_cast<double>(findHighest(laps, select));
}

template <class Lap, class Select>
double calcAverageFromLaps(const std::vector<Lap>& laps, Select select) {
  return calcAverage(laps, select);
}

// Entry i+1 is entry i plus 1 when the gap from time i to time i+1 is longer than 2 s, so a window a..b holds
// no bad gap exactly when entry b minus entry a is 0.
std::vector<int64_t> buildBadGapPrefix(const std::vector<DateTime>& times);

// Entry i+1 is entry i plus value i: the sum of values a..b-1 is entry b minus entry a.
std::vector<double> buildPrefixSums(const std::vector<double>& values);

// Median spacing of gaps above 0 and at most 10 s, clamped to 0.5..5.0 s; 1.0 when nothing is known.
double estimateSamplingInterval(const std::vector<DateTime>& times);

// Case-insensitive keyword tests on a sport type text. "Trail Ride" is both; callers choose the order.
class SportClassifier {
 public:
  SportClassifier() = delete;
  static bool isRunningType(std::string_view type);
  static bool isCyclingType(std::string_view type);
};

inline double speedMetersPerSecondToMilesPerHour(double speed) { return speed * 2.23694; }
inline double convertValueToMiles(double kilometres) { return kilometres * 0.621371; }
// Seconds per kilometre from metres per second; 0 for no speed (NaN passes through).
inline double calculatePaceFromSpeed(double speed) { return (speed > 0 || speed != speed) ? 1000.0 / speed : 0.0; }

}  // namespace kestrun
