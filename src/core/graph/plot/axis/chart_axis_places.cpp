#include "core/graph/plot/axis/chart_axis_places.h"

#include <cmath>

#include "core/graph/chart_calendar.h"

namespace kestrun {
namespace {

constexpr double kDayMs = 86'400'000.0;

double localMidnightMs(int64_t day) { return static_cast<double>(chart_calendar::localDay(day).millisecondsSinceEpoch()); }

int64_t localDayOf(double ms) {
  return chart_calendar::dayNumber(DateTime::fromMillisecondsSinceEpoch(static_cast<int64_t>(std::floor(ms))));
}

// Places on local calendar days from the first of firstDay + k × alignDays at or after min, stepDays apart.
std::vector<double> dayPlaces(double min, double max, int64_t firstDay, int64_t stepDays, int64_t alignDays = 1) {
  std::vector<double> out;
  while (localMidnightMs(firstDay) < min) firstDay += alignDays;
  for (int64_t d = firstDay; out.size() < kMaxChartAxisPlaces; d += stepDays) {
    const double t = localMidnightMs(d);
    if (t > max) break;
    out.push_back(t);
  }
  return out;
}

// Within a day the labels fall on whole clock steps: the first step at least as long as the interval.
double niceClockInterval(double ms) {
  static constexpr double kSteps[] = {1e3,    2e3,    5e3,     1e4,     1.5e4,   3e4,     6e4,     1.2e5,   3e5,
                                      6e5,    9e5,    1.8e6,   3.6e6,   7.2e6,   1.08e7,  1.44e7,  2.16e7,  4.32e7};
  for (double step : kSteps)
    if (step >= ms * (1 - 1e-9)) return step;
  return kDayMs;
}

std::vector<double> multiples(double min, double max, double interval, double origin) {
  std::vector<double> out;
  const double eps = interval * 1e-9;
  const double first = std::ceil((min - origin - eps) / interval);
  for (double k = first; out.size() < kMaxChartAxisPlaces; k += 1) {
    double v = origin + k * interval;
    if (v > max + eps) break;
    if (std::fabs(v) < eps) v = 0;  // no "-0" labels
    out.push_back(v);
  }
  return out;
}

}  // namespace

double defaultChartAxisInterval(double min, double max, double axisPixels) {
  const double span = max - min;
  if (!std::isfinite(span) || span <= 0) return 1;
  const double count = std::max(std::floor(std::max(axisPixels, 0.0) / 40), 1.0);
  const double raw = span / count;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  double best = power;
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (std::fabs(m * power - raw) < std::fabs(best - raw)) best = m * power;
  return best;
}

std::vector<double> chartAxisPlaces(double min, double max, double interval, ChartAxisPlaces kind) {
  if (!std::isfinite(min) || !std::isfinite(max) || max < min || !std::isfinite(interval) || interval <= 0) return {};
  // Too many places for any axis: the interval is widened rather than the list cut short.
  if ((max - min) / interval > static_cast<double>(kMaxChartAxisPlaces))
    interval = (max - min) / static_cast<double>(kMaxChartAxisPlaces);
  switch (kind) {
    case ChartAxisPlaces::interval: return multiples(min, max, interval, 0);
    case ChartAxisPlaces::localDays:
      if (interval < kDayMs) return multiples(min, max, niceClockInterval(interval), localMidnightMs(localDayOf(min)));
      return dayPlaces(min, max, localDayOf(min), std::max<int64_t>(1, std::llround(interval / kDayMs)));
    case ChartAxisPlaces::localWeeks:
      return dayPlaces(min, max, chart_calendar::mondayOfDay(localDayOf(min)),
                       7 * std::max<int64_t>(1, std::llround(interval / (7 * kDayMs))), 7);
    case ChartAxisPlaces::localMonths: {
      const int64_t step = std::max<int64_t>(1, std::llround(interval / (30.436875 * kDayMs)));
      std::vector<double> out;
      int64_t month = chart_calendar::monthNumberOfDay(localDayOf(min));
      while (localMidnightMs(chart_calendar::firstDayOfMonthNumber(month)) < min) ++month;
      for (; out.size() < kMaxChartAxisPlaces; month += step) {
        const double t = localMidnightMs(chart_calendar::firstDayOfMonthNumber(month));
        if (t > max) break;
        out.push_back(t);
      }
      return out;
    }
  }
  return {};
}

}  // namespace kestrun
