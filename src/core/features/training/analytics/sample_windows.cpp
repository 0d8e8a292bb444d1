#include "core/features/training/analytics/sample_windows.h"

#include <algorithm>
#include <cmath>

namespace kestrun::analytics {

namespace {
constexpr int64_t kMaxGapMicros = 2'000'000;
constexpr double kMinCoverage = 0.8;
constexpr double kTieTolerance = 1e-9;
}  // namespace

std::vector<int> buildBadGapPrefix(const SampleTimes& times) {
  std::vector<int> prefix(times.size(), 0);
  for (size_t k = 0; k + 1 < times.size(); ++k) {
    prefix[k + 1] = prefix[k] + (times[k + 1] - times[k] > kMaxGapMicros ? 1 : 0);
  }
  return prefix;
}

std::vector<double> buildPrefixSums(const std::vector<double>& values) {
  std::vector<double> sums(values.size() + 1, 0.0);
  for (size_t k = 0; k < values.size(); ++k) sums[k + 1] = sums[k] + values[k];
  return sums;
}

double estimateSamplingInterval(const SampleTimes& times) {
  if (times.size() < 2) return 1.0;
  std::vector<double> gaps;
  gaps.reserve(times.size() - 1);
  for (size_t k = 0; k + 1 < times.size(); ++k) {
    // Millisecond resolution, as the stored timestamps have.
    const double gap = static_cast<double>((times[k + 1] - times[k]) / 1000) / 1000.0;
    if (gap > 0 && gap <= 10) gaps.push_back(gap);
  }
  if (gaps.empty()) return 1.0;
  const size_t mid = gaps.size() / 2;
  std::nth_element(gaps.begin(), gaps.begin() + mid, gaps.end());
  double median = gaps[mid];
  if (gaps.size() % 2 == 0) {
    const double lower = *std::max_element(gaps.begin(), gaps.begin() + mid);
    median = (lower + median) / 2;
  }
  return std::clamp(median, 0.5, 5.0);
}

WindowSearch::WindowSearch(SampleTimes times, const std::vector<double>& values)
    : times_(std::move(times)),
      prefix_(buildPrefixSums(values)),
      badGaps_(buildBadGapPrefix(times_)),
      interval_(estimateSamplingInterval(times_)) {}

std::optional<BestWindow> WindowSearch::best(int durationSeconds, WindowPreference preference) const {
  const size_t n = times_.size();
  if (n == 0) return std::nullopt;
  const double expected = std::max(1.0, std::ceil(durationSeconds / interval_) + 1);
  const int64_t span = int64_t(durationSeconds) * 1'000'000;
  std::optional<BestWindow> best;
  size_t i = 0;
  for (size_t j = 0; j < n; ++j) {
    i = std::max(i, j);
    while (i + 1 < n && times_[i + 1] <= times_[j] + span) ++i;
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
