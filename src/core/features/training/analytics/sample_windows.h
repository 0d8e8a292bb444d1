#pragma once
// Best-window search over a sampled series: the window rule shared by the power curve (best mean power
// per duration) and the threshold-pace estimate (fastest 20-minute pace).
//
// A window of D seconds starting at sample j ends at the last sample not after t[j] + D. It is valid when
// it holds at least 80 % of the samples the sampling interval leads to expect (both end points count) and
// no gap inside it is longer than 2 s.
#include <cstdint>
#include <optional>
#include <vector>

namespace kestrun::analytics {

// Sample times in microseconds since the epoch, ascending.
using SampleTimes = std::vector<int64_t>;

// Count of gaps longer than 2 s among the first k + 1 samples, for every k.
std::vector<int> buildBadGapPrefix(const SampleTimes& times);
// n + 1 running sums, the first 0.
std::vector<double> buildPrefixSums(const std::vector<double>& values);
// Median of the gaps greater than 0 and at most 10 s (millisecond resolution), clamped to 0.5..5 s;
// 1 s with fewer than two times or no such gap.
double estimateSamplingInterval(const SampleTimes& times);

struct BestWindow {
  double mean = 0;
  size_t startIndex = 0;
};

enum class WindowPreference { highestMean, lowestMean };

// Prepared once per series, then asked for any number of durations; each search is linear.
class WindowSearch {
 public:
  WindowSearch(SampleTimes times, const std::vector<double>& values);

  std::optional<BestWindow> best(int durationSeconds, WindowPreference preference) const;
  const SampleTimes& times() const { return times_; }
  double samplingInterval() const { return interval_; }

 private:
  SampleTimes times_;
  std::vector<double> prefix_;
  std::vector<int> badGaps_;
  double interval_;
};

}  // namespace kestrun::analytics
