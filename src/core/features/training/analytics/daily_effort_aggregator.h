#pragma once
// Daily load and form: ATL (7-day) and CTL (42-day) exponential averages of the daily effort with
// α = 2/(N+1) starting at the first day's effort, TSB = CTL − ATL of the same day, ACWR = ATL / CTL.
#include <cstdint>
#include <string>
#include <vector>

#include "core/features/training/analytics/sample_series.h"
#include "core/kernel/json.h"

namespace kestrun {
class Clock;
}

namespace kestrun::analytics {

inline constexpr int kAtlDays = 7;
inline constexpr int kCtlDays = 42;

struct TrainingLoadSnapshot {
  DateTime date;
  double dailyEffort = 0;
  double atl = 0;
  double ctl = 0;
  double tsb = 0;
  double acwr = 0;

  Json toJson() const;
  std::string toString() const;
};

// The day maps are ordered ascending and keyed by each day's local midnight.
struct TrainingLoadData {
  TimedSeries dailyEfforts;  // as passed in
  TimedSeries atl;
  TimedSeries ctl;
  TimedSeries tsb;
  TimedSeries acwr;

  // The latest day of the CTL map; the clock's now with zeros when there is none.
  TrainingLoadSnapshot getLatest(const Clock& clock) const;
  TrainingLoadSnapshot getLatest() const;
};

enum class FormCategory { overreached, veryFatigued, fatigued, neutral, fresh, veryFresh };

FormCategory formCategoryFromTsb(double tsb);
uint32_t formCategoryColor(FormCategory category);  // ARGB
std::string_view formCategoryName(FormCategory category);

class DailyEffortAggregator {
 public:
  static TrainingLoadData calculateTrainingLoad(const TimedSeries& dailyEfforts);
  // Every calendar day from the first to the last effort day with the exponential average over N days.
  static TimedSeries calculateEMA(const TimedSeries& dailyEfforts, int days);
  static TimedSeries calculateATL(const TimedSeries& dailyEfforts) { return calculateEMA(dailyEfforts, kAtlDays); }
  static TimedSeries calculateCTL(const TimedSeries& dailyEfforts) { return calculateEMA(dailyEfforts, kCtlDays); }
  static TimedSeries calculateTSB(const TimedSeries& atl, const TimedSeries& ctl);
  static TimedSeries calculateACWR(const TimedSeries& atl, const TimedSeries& ctl);
  // Projected TSB after each planned day, carrying both averages from day to day.
  static std::vector<double> predictTSB(const std::vector<double>& plannedEfforts, double atl, double ctl);
};

}  // namespace kestrun::analytics
