#pragma once
// The inputs of the readiness score: each day's main night, the baselines of the 30 nights before it and
// the day's training stress balance. Loading reads the sleep records once (30 days before the range to its
// end) and the training load at most once; the per-day assembly is pure and linear in days plus records.
#include <functional>
#include <map>
#include <vector>

#include "core/common/date_time_range.h"
#include "core/features/sleep/domain/models/sleep_model.h"
#include "core/features/wellness/readiness/models/readiness_models.h"

namespace kestrun {

// Where the inputs come from; the defaults read the registered stores.
struct ReadinessLoaders {
  // Long sleeps of every source from `start` to `end`. Errors propagate.
  std::function<std::vector<Sleep>(const DateTime& start, const DateTime& end)> sleeps;
  // Day -> TSB of the days from `start` to `end`; an empty map without a sample store. Errors are logged by
  // the data source and leave the map empty.
  std::function<std::map<DateTime, double>(const DateTime& start, const DateTime& end)> tsb;

  // KestrunDatabase from the service container (a missing one fails the load) and the registered,
  // initialised sample store's training load.
  static ReadinessLoaders fromServices();
};

class ReadinessDataSource {
 public:
  ReadinessDataSource() = delete;

  static constexpr int kBaselineDays = 30;
  static constexpr size_t kMinimumBaselineNights = 7;

  // Each day (local midnight) from the day of range.start up to, not including, the day of range.end.
  static std::map<DateTime, ReadinessInputBundle> fetchRange(const DateTimeRange& range,
                                                             const ReadinessLoaders& loaders = ReadinessLoaders::fromServices());

  static std::map<DateTime, ReadinessInputBundle> buildBundlesForRange(std::vector<Sleep> sleeps, const DateTime& last,
                                                                       const DateTime& first,
                                                                       const std::map<DateTime, double>& tsbByDay);
  // The longest night dated `day`; every field absent when there is none. Zero values count as absent.
  static ReadinessDayInputs extractTodayInputs(const std::vector<Sleep>& sleeps, const DateTime& day);
  // Defaults below 7 nights or without positive HRV and heart-rate values; the standard deviation is the
  // population one, raised to at least 1.
  static ReadinessBaselines computeBaselines(const std::vector<Sleep>& sleeps);
  static ReadinessBaselines computeBaselines(const std::vector<const Sleep*>& sleeps);

  static double mean(const std::vector<double>& values);
  static double stdDev(const std::vector<double>& values, double mean);
};

}  // namespace kestrun
