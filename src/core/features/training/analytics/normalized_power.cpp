#include "core/features/training/analytics/normalized_power.h"

#include <cmath>

namespace kestrun::analytics {

std::vector<double> resampleToSeconds(const TimedSeries& sorted) {
  if (sorted.size() < 2) return {};
  const int64_t span = wholeSecondsBetween(sorted.front().time, sorted.back().time);
  if (span <= 0) return {};
  std::vector<double> out(static_cast<size_t>(span));
  const int64_t first = sorted.front().time.microsecondsSinceEpoch();
  size_t k = 0;
  for (int64_t i = 0; i < span; ++i) {
    const int64_t at = first + i * 1'000'000;
    while (k + 1 < sorted.size() && sorted[k + 1].time.microsecondsSinceEpoch() <= at) ++k;
    out[static_cast<size_t>(i)] = sorted[k].value;
  }
  return out;
}

std::optional<double> calculateNormalizedPower(const TimedSeries& sorted) {
  if (sorted.size() < 2) return std::nullopt;
  if (wholeSecondsBetween(sorted.front().time, sorted.back().time) < kNormalizedMinimumSpanSeconds) {
    return std::nullopt;
  }
  const std::vector<double> perSecond = resampleToSeconds(sorted);
  std::vector<double> rolling;
  rolling.reserve(perSecond.size());
  double sum = 0;
  for (size_t i = 0; i < perSecond.size(); ++i) {
    sum += perSecond[i];
    if (i >= kNormalizedRollingWindow) sum -= perSecond[i - kNormalizedRollingWindow];
    if (i + 1 >= kNormalizedRollingWindow) rolling.push_back(sum / kNormalizedRollingWindow);
  }
  if (rolling.empty()) return std::nullopt;
  double fourth = 0;
  for (double v : rolling) fourth += v * v * v * v;
  return std::pow(fourth / static_cast<double>(rolling.size()), 0.25);
}

}  // namespace kestrun::analytics
