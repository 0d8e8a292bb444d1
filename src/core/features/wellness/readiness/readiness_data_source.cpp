#include "core/features/wellness/readiness/readiness_data_source.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/common/date_helpers.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/duckdb/sample_store_access.h"
#include "core/data/duckdb/training_load_repository.h"
#include "core/features/sleep/data/queries/sleep_record_queries.h"
#include "core/features/training/analytics/daily_effort_aggregator.h"
#include "core/kernel/error_text.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

std::optional<int> positive(int64_t value) {
  return value == 0 ? std::nullopt : std::optional<int>(static_cast<int>(value));
}

ReadinessDayInputs inputsOf(const Sleep* longest) {
  if (!longest) return ReadinessDayInputs::none();
  ReadinessDayInputs in;
  if (longest->sleepScore) in.sleepScore = static_cast<int>(*longest->sleepScore);
  in.hrv = positive(longest->hrvAvg);
  in.restingHr = positive(longest->hrAvg);
  in.sleepDurationSeconds = positive(longest->duration);
  return in;
}

}  // namespace

ReadinessLoaders ReadinessLoaders::fromServices() {
  ReadinessLoaders loaders;
  loaders.sleeps = [](const DateTime& start, const DateTime& end) {
    auto database = ServiceContainer::instance().find<KestrunDatabase>();
    SleepRangeOptions options;
    options.longSleepOnly = true;
    return getSleepForRange(*database, start, end, options);
  };
  loaders.tsb = [](const DateTime& start, const DateTime& end) {
    std::map<DateTime, double> tsb;
    auto store = availableDuckDbService();
    if (!store) return tsb;
    for (const auto& point : TrainingLoadRepository(store).getTrainingLoadData(end, start).tsb)
      tsb[point.time] = point.value;
    return tsb;
  };
  return loaders;
}

std::map<DateTime, ReadinessInputBundle> ReadinessDataSource::fetchRange(const DateTimeRange& range,
                                                                         const ReadinessLoaders& loaders) {
  const DateTime first = dateOnly(range.start);
  const DateTime last = dateOnly(range.end);
  auto sleeps = loaders.sleeps ? loaders.sleeps(first.addDays(-kBaselineDays), last) : std::vector<Sleep>();
  std::map<DateTime, double> tsb;
  if (loaders.tsb) {
    try {
      tsb = loaders.tsb(first, last.addDays(-1));
    } catch (...) {
      getLogger().warning("ReadinessDataSource: could not fetch TSB range", errorTextForm(std::current_exception()));
      tsb.clear();
    }
  }
  return buildBundlesForRange(std::move(sleeps), last, first, tsb);
}

std::map<DateTime, ReadinessInputBundle> ReadinessDataSource::buildBundlesForRange(
    std::vector<Sleep> sleeps, const DateTime& last, const DateTime& first, const std::map<DateTime, double>& tsbByDay) {
  struct Night {
    DateTime day;
    const Sleep* sleep;
  };
  std::vector<Night> nights;
  nights.reserve(sleeps.size());
  for (const auto& s : sleeps) nights.push_back({dateOnly(s.date), &s});
  std::stable_sort(nights.begin(), nights.end(), [](const Night& a, const Night& b) { return a.day < b.day; });

  std::vector<std::pair<DateTime, double>> tsb;
  tsb.reserve(tsbByDay.size());
  for (const auto& [day, value] : tsbByDay) tsb.emplace_back(dateOnly(day), value);
  std::stable_sort(tsb.begin(), tsb.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  std::map<DateTime, ReadinessInputBundle> bundles;
  size_t windowStart = 0;
  size_t windowEnd = 0;  // one past the last night dated on or before the day
  size_t tsbNext = 0;
  std::optional<double> currentTsb;
  std::vector<const Sleep*> baseline;
  for (DateTime d = dateOnly(first); d < last; d = d.addDays(1)) {
    const DateTime windowFirstDay = d.addDays(-kBaselineDays);
    while (windowStart < nights.size() && nights[windowStart].day < windowFirstDay) ++windowStart;
    if (windowEnd < windowStart) windowEnd = windowStart;
    while (windowEnd < nights.size() && nights[windowEnd].day <= d) ++windowEnd;
    while (tsbNext < tsb.size() && tsb[tsbNext].first <= d) currentTsb = tsb[tsbNext++].second;

    baseline.clear();
    const Sleep* longest = nullptr;  // the longest night of the day
    for (size_t i = windowStart; i < windowEnd; ++i) {
      const Sleep* s = nights[i].sleep;
      if (nights[i].day != d)
        baseline.push_back(s);
      else if (!longest || s->duration > longest->duration)
        longest = s;
    }
    ReadinessInputBundle bundle;
    bundle.baselines = computeBaselines(baseline);
    bundle.today = inputsOf(longest);
    bundle.today.tsb = currentTsb;
    bundles.emplace(d, std::move(bundle));
  }
  return bundles;
}

ReadinessDayInputs ReadinessDataSource::extractTodayInputs(const std::vector<Sleep>& sleeps, const DateTime& day) {
  const Sleep* longest = nullptr;
  for (const auto& s : sleeps) {
    if (!isSameDate(s.date, day)) continue;
    if (!longest || s.duration > longest->duration) longest = &s;
  }
  return inputsOf(longest);
}

ReadinessBaselines ReadinessDataSource::computeBaselines(const std::vector<Sleep>& sleeps) {
  std::vector<const Sleep*> pointers;
  pointers.reserve(sleeps.size());
  for (const auto& s : sleeps) pointers.push_back(&s);
  return computeBaselines(pointers);
}

ReadinessBaselines ReadinessDataSource::computeBaselines(const std::vector<const Sleep*>& sleeps) {
  if (sleeps.size() < kMinimumBaselineNights) return ReadinessBaselines::defaults();
  std::vector<double> hrv;
  std::vector<double> heartRate;
  for (const Sleep* s : sleeps) {
    if (s->hrvAvg > 0) hrv.push_back(static_cast<double>(s->hrvAvg));
    if (s->hrAvg > 0) heartRate.push_back(static_cast<double>(s->hrAvg));
  }
  if (hrv.empty() || heartRate.empty()) return ReadinessBaselines::defaults();
  ReadinessBaselines b;
  b.hrvMean = mean(hrv);
  b.hrvStdDev = std::max(1.0, stdDev(hrv, b.hrvMean));
  b.restingHrMean = mean(heartRate);
  return b;
}

double ReadinessDataSource::mean(const std::vector<double>& values) {
  if (values.empty()) return 0;
  double sum = 0;
  for (double v : values) sum += v;
  return sum / static_cast<double>(values.size());
}

double ReadinessDataSource::stdDev(const std::vector<double>& values, double mean) {
  if (values.empty()) return 0;
  double squares = 0;
  for (double v : values) squares += (v - mean) * (v - mean);
  return std::sqrt(squares / static_cast<double>(values.size()));
}

}  // namespace kestrun
