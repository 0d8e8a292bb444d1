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

#include "core/features/training/analytics/sample_series.h"
#include "core/kernel/date_time.h"

namespace kestrun::analytics {

struct BestWindow {
  double mean = 0;
  size_t startIndex = 0;
};

enum class WindowPreference { highestMean, lowestMean };

// Prepared once per series (times ascending), then asked for any number of durations; each search is linear.
class WindowSearch {
 public:
  WindowSearch(const std::vector<DateTime>& times, const std::vector<double>& values);
  explicit WindowSearch(const TimedSeries& sorted);

  std::optional<BestWindow> best(int durationSeconds, WindowPreference preference) const;
  double samplingInterval() const { return interval_; }

 private:
  std::vector<int64_t> micros_;
  std::vector<double> prefix_;
  std::vector<int64_t> badGaps_;
  double interval_;
};

}  // namespace kestrun::analytics
