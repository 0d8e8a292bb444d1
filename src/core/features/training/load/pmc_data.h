#pragma once
// The figures of the performance widget's load mode: fitness, fatigue and form as of today, the last 28 days
// of load with their trailing means, the form projected 7 and 14 days ahead and the peak fitness. Pure code
// over the daily efforts, so the widget's numbers are tested without a window or a store.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/duckdb/training_load_repository.h"
#include "core/features/training/analytics/daily_effort_aggregator.h"

namespace kestrun {

class AbstractDuckDbService;

inline constexpr int kPmcChartDays = 28;
inline constexpr int kPmcHistoryDays = 365;

struct PmcData {
  double ctl = 0;
  double atl = 0;
  double tsb = 0;
  std::vector<DateTime> days;  // oldest first; the last is today's local midnight
  std::vector<double> dailyLoads;
  std::vector<double> trend7d;
  std::vector<double> trend28d;
  double projectedTsb7d = 0;
  double projectedTsb14d = 0;
  double peakCtl = 0;
  std::optional<DateTime> peakDate;

  // Whole days from the peak to `now` (elapsed time truncated); absent without a peak.
  std::optional<int64_t> daysSincePeak(const DateTime& now) const;
  // At the peak when the current fitness is at most 2 below it.
  bool isAtPeak() const { return peakCtl - ctl <= 2; }
};

// Error texts of a load; the view shows its own failure text for all of them.
inline constexpr const char* kPmcDatabaseNotAvailable = "Database not available";
inline constexpr const char* kPmcDatabaseNotInitialized = "Database not initialized";
inline constexpr const char* kPmcLoadFailed = "Failed to load training load data";

// Neither data nor error: no training load exists yet.
struct PmcLoadResult {
  std::optional<PmcData> data;
  std::optional<std::string> error;
};

// The load mode's figures as of `now` from the daily efforts (local midnight -> effort). Empty efforts give
// none. The load series ends on the last day with effort, so a day without effort today is added as zero
// before averaging: the figures, the recent load and the projections are then today's, not those of the
// last training day. The 28 dates step by calendar days, so dates across a daylight-saving change are
// local midnights and find their efforts.
std::optional<PmcData> computePmcData(const DailyEfforts& efforts, const DateTime& now);

// Reads the last year of efforts (with the repository's warm-up) from the sample store and computes the
// figures; never throws: every failure becomes an error result (and is logged).
PmcLoadResult loadPmcData(const std::shared_ptr<AbstractDuckDbService>& service, const DateTime& now);

// Trailing mean of each index over at most `window` values up to it.
std::vector<double> trailingMeans(const std::vector<double>& values, size_t window);

// --- Presentation rules of the load mode (sizes in logical pixels) ---

struct PmcLayout {
  bool compact = false;
  double padding = 12;
  double gap = 8;
  double chartHeight = 80;
};
// `height` absent: unbounded (never compact, laid out as if 240 were available).
PmcLayout pmcLayout(double width, std::optional<double> height, bool hasPeak);

// "+0.0", "-3.2": the form with one decimal, a plus sign from zero up.
std::string formatPmcForm(double tsb);
// "+12", "-0": a projected form with no decimals; the sign follows the unrounded value.
std::string formatPmcProjectedForm(double tsb);
// The text before the first " (" when that comes after the first character, else the whole label.
std::string pmcShortLabel(const std::string& label);
// A metric tile narrower than this shows the short label and puts its badge under the value.
inline constexpr double kPmcNarrowTileWidth = 170;

}  // namespace kestrun
