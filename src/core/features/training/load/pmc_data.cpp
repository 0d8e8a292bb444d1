#include "core/features/training/load/pmc_data.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/data/duckdb/abstract_duckdb_service.h"
#include "core/kernel/error_text.h"
#include "core/logging/kestrun_logger.h"
#include "core/ui_rules/value_formatters.h"

namespace kestrun {
namespace {

constexpr int64_t kMicrosPerDay = 86'400'000'000LL;

// The load projected `days` ahead with the recent load applied every day.
double projectedForm(double recentLoad, int days, double atl, double ctl) {
  const auto tsb = analytics::DailyEffortAggregator::predictTSB(std::vector<double>(static_cast<size_t>(days), recentLoad),
                                                               atl, ctl);
  return tsb.empty() ? ctl - atl : tsb.back();
}

double effortAt(const DailyEfforts& efforts, const DateTime& day) {
  const auto it = efforts.find(day);
  return it == efforts.end() ? 0.0 : it->second;
}

}  // namespace

std::optional<int64_t> PmcData::daysSincePeak(const DateTime& now) const {
  if (!peakDate) return std::nullopt;
  return now.difference(*peakDate).count() / kMicrosPerDay;
}

std::vector<double> trailingMeans(const std::vector<double>& values, size_t window) {
  std::vector<double> means(values.size(), 0.0);
  double sum = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    sum += values[i];
    if (i >= window) sum -= values[i - window];
    means[i] = sum / static_cast<double>(std::min(i + 1, window));
  }
  return means;
}

std::optional<PmcData> computePmcData(const DailyEfforts& stored, const DateTime& now) {
  if (stored.empty()) return std::nullopt;
  const DateTime today = now.toLocal().startOfDay();
  DailyEfforts efforts = stored;
  // Without an effort today the series would end on the last training day; today rests at zero.
  if (!efforts.contains(today)) efforts.emplace(today, 0.0);

  analytics::TimedSeries series;
  series.reserve(efforts.size());
  for (const auto& [day, effort] : efforts) series.push_back({day, effort});
  const auto load = analytics::DailyEffortAggregator::calculateTrainingLoad(series);

  PmcData data;
  if (!load.ctl.empty()) {
    const auto& last = load.ctl.back().time;
    data.ctl = load.ctl.back().value;
    for (auto it = load.atl.rbegin(); it != load.atl.rend(); ++it)
      if (it->time == last) { data.atl = it->value; break; }
    for (auto it = load.tsb.rbegin(); it != load.tsb.rend(); ++it)
      if (it->time == last) { data.tsb = it->value; break; }
  }

  data.days.reserve(kPmcChartDays);
  data.dailyLoads.reserve(kPmcChartDays);
  for (int n = kPmcChartDays - 1; n >= 0; --n) {
    const DateTime day = today.addDays(-n);
    data.days.push_back(day);
    data.dailyLoads.push_back(effortAt(efforts, day));
  }
  data.trend7d = trailingMeans(data.dailyLoads, 7);
  data.trend28d = trailingMeans(data.dailyLoads, 28);

  // Recent load: the mean effort of the last seven days of the form series (fewer when it is shorter).
  const size_t recentDays = std::min<size_t>(7, load.tsb.size());
  double recentSum = 0;
  for (size_t i = load.tsb.size() - recentDays; i < load.tsb.size(); ++i) recentSum += effortAt(efforts, load.tsb[i].time);
  const double recentLoad = recentDays == 0 ? 0.0 : recentSum / static_cast<double>(recentDays);
  data.projectedTsb7d = projectedForm(recentLoad, 7, data.atl, data.ctl);
  data.projectedTsb14d = projectedForm(recentLoad, 14, data.atl, data.ctl);

  for (const auto& point : load.ctl) {
    if (point.value > data.peakCtl) {
      data.peakCtl = point.value;
      data.peakDate = point.time;
    }
  }
  return data;
}

PmcLoadResult loadPmcData(const std::shared_ptr<AbstractDuckDbService>& service, const DateTime& now) {
  if (!service) return {std::nullopt, kPmcDatabaseNotAvailable};
  try {
    if (!service->isInitialized()) return {std::nullopt, kPmcDatabaseNotInitialized};
    TrainingLoadRepository repository(service);
    const DateTime start = now.subtract(std::chrono::hours(24 * kPmcHistoryDays));
    return repository.getTrainingLoadData(now, start, [&](const DailyEfforts& efforts) {
      return PmcLoadResult{computePmcData(efforts, now), std::nullopt};
    });
  } catch (...) {
    LogManager::logger().error("PMC widget failed to load", errorTextForm(std::current_exception()));
    return {std::nullopt, kPmcLoadFailed};
  }
}

PmcLayout pmcLayout(double width, std::optional<double> height, bool hasPeak) {
  PmcLayout layout;
  layout.compact = height.has_value() && (*height < 220 || width < 320);
  layout.padding = layout.compact ? 8 : 12;
  layout.gap = layout.compact ? 6 : 8;
  const double available = height.value_or(240);
  const double statRow = layout.compact ? 50 : 62;
  const double widthAllowance = layout.compact ? -20 : (width >= 380 ? 0 : 22);
  double chart = available - 2 * layout.padding - statRow - (layout.gap + 46 + layout.gap + 18) - widthAllowance;
  if (hasPeak) chart -= layout.gap + 18;
  layout.chartHeight = std::clamp(chart, layout.compact ? 56.0 : 80.0, 800.0);
  return layout;
}

std::string formatPmcForm(double tsb) { return (tsb >= 0 ? "+" : "") + fixedDecimals(tsb, 1); }

std::string formatPmcProjectedForm(double tsb) {
  std::string text = fixedDecimals(tsb, 0);
  // A small negative value rounds to zero and keeps its minus sign.
  if (tsb < 0 && !text.starts_with('-')) text = "-" + text;
  return (tsb >= 0 ? "+" : "") + text;
}

std::string pmcShortLabel(const std::string& label) {
  const auto at = label.find(" (");
  return at != std::string::npos && at > 0 ? label.substr(0, at) : label;
}

}  // namespace kestrun
