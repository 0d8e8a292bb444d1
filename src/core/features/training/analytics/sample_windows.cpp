#include "core/features/training/analytics/sample_windows.h"

#include <algorithm>
#include <cmath>

#include "core/common/numeric_helpers.h"

namespace kestrun::analytics {

namespace {
constexpr double kMinCoverage = 0.8;
constexpr double kTieTolerance = 1e-9;
}  // namespace

WindowSearch::WindowSearch(const std::vector<DateTime>& times, const std::vector<double>& values)
    : prefix_(buildPrefixSums(values)), badGaps_(buildBadGapPrefix(times)), interval_(estimateSamplingInterval(times)) {
  micros_.reserve(times.size());
  for (const DateTime& t : times) micros_.push_back(t.microsecondsSinceEpoch());
}

namespace {
std::vector<DateTime> timesOf(const TimedSeries& series) {
  std::vector<DateTime> times;
  times.reserve(series.size());
  for (const TimedValue& s : series) times.push_back(s.time);
  return times;
}
std::vector<double> valuesOf(const TimedSeries& series) {
  std::vector<double> values;
  values.reserve(series.size());
  for (const TimedValue& s : series) values.push_back(s.value);
  return values;
}
}  // namespace

WindowSearch::WindowSearch(const TimedSeries& sorted) : WindowSearch(timesOf(sorted), valuesOf(sorted)) {}

std::optional<BestWindow> WindowSearch::best(int durationSeconds, WindowPreference preference) const {
  const size_t n = micros_.size();
  if (n == 0) return std::nullopt;
  const double expected = std::max(1.0, std::ceil(durationSeconds / interval_) + 1);
  const int64_t span = int64_t(durationSeconds) * 1'000'000;
  std::optional<BestWindow> best;
  size_t i = 0;
  for (size_t j = 0; j < n; ++j) {
    i = std::max(i, j);
    while (i + 1 < n && micros_[i + 1] <= micros_[j] + span) ++i;
    const size_t count = i - j + 1;
    if (static_cast<double>(count) / expected < kMinCoverage) continue;
    if (badGaps_[i] - badGaps_[j] >= 1) continue;
    const double mean = (prefix_[i + 1] - prefix_[j]) / static_cast<double>(count);
    const bool better = !best || (preference == WindowPreference::highestMean ? mean > best->mean + kTieTolerance
                                                                               : mean < best->mean - kTieTolerance);
    if (better) best = BestWindow{mean, j};
  }
  return best;
}

}  // namespace kestrun::analytics
