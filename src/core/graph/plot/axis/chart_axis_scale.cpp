#include "core/graph/plot/axis/chart_axis_scale.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "core/graph/chart_calendar.h"

namespace kestrun {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Extent {
  double lo = kInf, hi = -kInf;
  void add(double v) {
    if (v < lo) lo = v;  // NaN never wins
    if (v > hi) hi = v;
  }
};

double millisOf(const DateTime& t) { return static_cast<double>(t.millisecondsSinceEpoch()); }

// The x domain of the queried range on calendar axes.
std::optional<std::pair<double, double>> domainBounds(XAxisType axis, const DateTime& start, const DateTime& end) {
  switch (axis) {
    case XAxisType::date: return std::pair{millisOf(start), millisOf(end)};
    case XAxisType::month: {
      const DateTime first = DateTime::local(start.year(), start.month(), 1);
      const DateTime last = DateTime::local(end.year(), end.month() + 1, 0);
      return std::pair{millisOf(first), millisOf(last)};
    }
    case XAxisType::week:
      return std::pair{millisOf(start.addDays(-(start.weekday() - 1))), millisOf(end.addDays(7 - end.weekday()))};
    default: return std::nullopt;
  }
}

// Fixed 24-hour steps from `from` while not after `to`.
std::vector<double> stepTicks(const DateTime& from, const DateTime& to, int64_t stepDays) {
  std::vector<double> ticks;
  const Duration step = std::chrono::hours(24 * stepDays);
  for (DateTime t = from; !t.isAfter(to); t = t.add(step)) ticks.push_back(millisOf(t));
  return ticks;
}

int64_t wholeDaysBetween(const DateTime& from, const DateTime& to) {
  return to.difference(from).count() / (int64_t{86'400} * 1'000'000);
}

}  // namespace

namespace {
// The smallest of 1, 2, (2.5,) 5 and 10 times the power of ten below `raw` that is at least `raw`.
double niceMultiple(double raw, bool withTwoAndAHalf) {
  if (!(raw > 0)) return 1;
  const double m = std::pow(10.0, std::floor(std::log10(raw)));
  const double f = raw / m;
  if (f <= 1) return m;
  if (f <= 2) return 2 * m;
  if (withTwoAndAHalf && f <= 2.5) return 2.5 * m;
  if (f <= 5) return 5 * m;
  return 10 * m;
}
}  // namespace

double ChartAxisScale::niceStep(double raw) { return niceMultiple(raw, true); }

double niceInterval(double raw) { return niceMultiple(raw, false); }

std::pair<double, double> ChartAxisScale::finalizeYRange(double min, double max, bool startFromZero) {
  bool zero = startFromZero;
  // A band narrow against its magnitude is not stretched down to 0.
  if (zero && min > 0 && max > min && (max - min) / max < 0.35) zero = false;
  double lo = zero && min > 0 ? 0 : min;
  const double hi = max;
  if (hi - lo <= 0) {
    const double s = niceStep(1);
    return {lo - s, lo + s};
  }
  const double pad = (hi - lo) * 0.08;
  if (!zero) lo -= pad;
  std::optional<std::pair<double, double>> best;
  for (int n : {4, 5, 6}) {
    const double step = niceStep((hi + pad - lo) / n);
    double top = std::ceil((hi + pad) / step) * step;
    const double bottom = zero && lo >= 0 ? lo : std::floor(lo / step) * step;
    if (top <= bottom) top = bottom + step;
    if (!best || (top - bottom) < (best->second - best->first) - 1e-9) best = std::pair{bottom, top};
  }
  return *best;
}

std::optional<std::pair<double, double>> alignSecondaryRange(double p1, double p0, double s1, double s0) {
  const double primarySpan = p1 - p0;
  if (!std::isfinite(primarySpan) || !(primarySpan > 0)) return std::nullopt;
  const double interval = niceInterval(primarySpan / 4);
  if (!(s1 - s0 > 0)) return std::nullopt;
  const double k = primarySpan / interval;
  double j = niceInterval((s1 - s0) / k);
  for (int attempt = 0; attempt < 6; ++attempt) {
    const double r = j / interval;
    const double base = p0 * r;
    const double g = std::floor((s0 - base) / j);
    const double newMin = base + g * j;
    const double newMax = newMin + r * primarySpan;
    if (newMax >= s1 - j * 1e-9) return std::pair{newMin, newMax};
    j = niceInterval(j * 1.01);
  }
  return std::nullopt;
}

std::vector<double> ChartAxisScale::computeXTicks(double minX, double maxX, XAxisType axis) {
  if (maxX <= minX) return {minX};
  switch (axis) {
    case XAxisType::record: {
      std::vector<double> ticks;
      const auto count = static_cast<int64_t>(std::ceil(maxX - minX));
      for (int64_t i = 0; i <= count; ++i) ticks.push_back(minX + static_cast<double>(i));
      return ticks;
    }
    case XAxisType::date:
    case XAxisType::week:
    case XAxisType::month: {
      const DateTime from = DateTime::fromMillisecondsSinceEpoch(std::llround(minX));
      const DateTime to = DateTime::fromMillisecondsSinceEpoch(std::llround(maxX));
      if (axis == XAxisType::date) {
        const int64_t days = wholeDaysBetween(from, to);
        if (days < 1) return {minX};
        const int64_t step = std::clamp<int64_t>((days + 5) / 6, 1, days);
        return stepTicks(from, to, step);
      }
      if (axis == XAxisType::week) {
        const double weeks = static_cast<double>(wholeDaysBetween(from, to)) / 7;
        if (weeks < 1) return {minX};
        const auto step = std::clamp<int64_t>(static_cast<int64_t>(std::ceil(weeks / 6)), 1, static_cast<int64_t>(weeks));
        return stepTicks(from, to, step * 7);
      }
      const int months = (to.year() - from.year()) * 12 + to.month() - from.month();
      if (months < 1) return {minX};
      const int step = std::clamp((months + 5) / 6, 1, months);
      std::vector<double> ticks;
      for (int m = 0;; m += step) {
        const DateTime tick = DateTime::local(from.year(), from.month() + m, 1);
        if (tick.isAfter(to)) break;
        ticks.push_back(millisOf(tick));
      }
      return ticks;
    }
    default: {
      std::vector<double> ticks;
      for (int i = 0; i <= 5; ++i) ticks.push_back(minX + i * (maxX - minX) / 5);
      return ticks;
    }
  }
}

ChartAxisConfig ChartAxisScale::compute(const std::vector<ChartSeriesBundle>& bundles,
                                        const std::vector<Json>* categoryRows, const GraphXValueMapper& xValueMapper,
                                        bool periodOverPeriodComparison, const std::optional<DateTime>& rangeEnd,
                                        const std::optional<DateTime>& rangeStart, bool startYAxisFromZero,
                                        XAxisType xAxisType) {
  std::vector<const ChartSeriesBundle*> pointers;
  for (const auto& b : bundles) pointers.push_back(&b);
  return compute(pointers, categoryRows, xValueMapper, periodOverPeriodComparison, rangeEnd, rangeStart,
                 startYAxisFromZero, xAxisType);
}

ChartAxisConfig ChartAxisScale::compute(const std::vector<const ChartSeriesBundle*>& bundles,
                                        const std::vector<Json>* categoryRows, const GraphXValueMapper& xValueMapper,
                                        bool periodOverPeriodComparison, const std::optional<DateTime>& rangeEnd,
                                        const std::optional<DateTime>& rangeStart, bool startYAxisFromZero,
                                        XAxisType xAxisType) {
  Extent x, primary, secondary;
  bool hasSecondary = false, primaryBars = false, secondaryBars = false;
  for (const ChartSeriesBundle* bundlePointer : bundles) {
    const ChartSeriesBundle& bundle = *bundlePointer;
    if (bundle.kind == ChartBundleKind::line) {
      for (size_t i = 0; i < bundle.lines.size(); ++i) {
        const auto& line = bundle.lines[i];
        const bool onSecondary = i < bundle.meta.size() ? bundle.meta[i].secondaryAxis : line.overlayOnSecondaryAxis;
        Extent& y = onSecondary ? secondary : primary;
        for (const auto& p : line.points) {
          x.add(p.x);
          y.add(p.y);
          if (onSecondary) hasSecondary = true;
        }
      }
      continue;
    }
    std::set<bool> flags;
    for (const auto& m : bundle.meta) flags.insert(m.secondaryAxis);
    if (flags.empty()) flags.insert(false);
    for (bool onSecondary : flags) {
      if (bundle.barGroups.empty()) continue;
      (onSecondary ? secondaryBars : primaryBars) = true;
      Extent& y = onSecondary ? secondary : primary;
      for (const auto& g : bundle.barGroups) {
        x.add(static_cast<double>(g.x));
        for (const auto& rod : g.rods) {
          y.add(rod.toY);
          if (rod.fromY != rod.toY) y.add(rod.fromY);
          if (onSecondary) hasSecondary = true;
        }
      }
    }
  }

  ChartAxisConfig config;
  config.minX = x.lo == kInf ? 0 : x.lo;
  config.maxX = x.hi == -kInf ? 1 : x.hi;
  const double dataMinY = primary.lo == kInf ? 0 : primary.lo;
  const double dataMaxY = primary.hi == -kInf ? 1 : primary.hi;
  if (!periodOverPeriodComparison && rangeStart && rangeEnd)
    if (auto bounds = domainBounds(xAxisType, *rangeStart, *rangeEnd)) {
      config.minX = std::min(config.minX, bounds->first);
      config.maxX = std::max(config.maxX, bounds->second);
    }

  std::tie(config.minY, config.maxY) = finalizeYRange(dataMinY, dataMaxY, startYAxisFromZero);
  // Bars never hang below zero.
  if (primaryBars && dataMinY >= 0 && config.minY < 0) config.minY = 0;

  config.hasSecondaryAxis = hasSecondary;
  if (hasSecondary) {
    auto [smin, smax] = finalizeYRange(secondary.lo, secondary.hi, startYAxisFromZero);
    if (secondaryBars) {
      if (secondary.lo >= 0 && smin < 0) smin = 0;
    } else if (auto aligned = alignSecondaryRange(config.maxY, config.minY, smax, smin)) {
      std::tie(smin, smax) = *aligned;
    }
    config.secondaryMinY = smin;
    config.secondaryMaxY = smax;
  }

  config.xTicks = computeXTicks(config.minX, config.maxX, xAxisType);
  if (xAxisType == XAxisType::category && categoryRows)
    for (size_t j = 0; j < categoryRows->size(); ++j)
      config.categoryLabels[static_cast<int64_t>(j)] = chartXValueText(xValueMapper((*categoryRows)[j], j));
  return config;
}

}  // namespace kestrun
