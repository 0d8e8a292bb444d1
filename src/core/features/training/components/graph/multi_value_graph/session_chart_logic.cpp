#include "core/features/training/components/graph/multi_value_graph/session_chart_logic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/ui_rules/value_formatters.h"

namespace kestrun {
namespace {

std::string wholeText(double v) {
  const double r = std::round(v);  // halves away from zero
  return std::to_string(static_cast<long long>(r == 0 ? 0 : r));
}

// Whole seconds from the start to x (x rounded to the millisecond first).
int64_t elapsedSeconds(double x, const DateTime& start) {
  const auto ms = static_cast<int64_t>(std::round(x)) - start.millisecondsSinceEpoch();
  return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

}  // namespace

std::string SessionChartLogic::formatTooltipValue(std::string_view key, double value) {
  if (key == "pace") {
    const auto seconds = static_cast<long long>(std::round(value));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld/km", seconds / 60, std::llabs(seconds % 60));
    return buf;
  }
  if (key == "hr") return wholeText(value) + " bpm";
  if (key == "speed") return fixedDecimals(value, 1) + " km/h";
  if (key == "power") return wholeText(value) + " W";
  if (key == "cadence") return wholeText(value) + " rpm";
  if (key == "distance") return fixedDecimals(value / 1000.0, 2) + " km";
  if (key == "altitude") return wholeText(value) + " m";
  return fixedDecimals(value, 1);
}

std::string SessionChartLogic::formatYLabel(double value) {
  // Axis ends computed from margins carry rounding noise (174.99999999997 is 175).
  if (std::fabs(value - std::round(value)) <= 1e-9 * std::max(1.0, std::fabs(value))) return wholeText(value);
  return fixedDecimals(value, 1);
}

std::string SessionChartLogic::compactAxisLabel(double value, double step) {
  const double magnitude = std::fabs(value);
  double unit = 1;
  const char* suffix = "";
  if (magnitude >= 1e9) unit = 1e9, suffix = "B";
  else if (magnitude >= 1e6) unit = 1e6, suffix = "M";
  else if (magnitude >= 1e3) unit = 1e3, suffix = "K";
  // Enough decimals to write the step in this unit exactly (0.25K needs two), at most six.
  int decimals = 0;
  const double scaledStep = std::fabs(step) / unit;
  if (std::isfinite(scaledStep) && scaledStep > 0)
    for (double scaled = scaledStep; decimals < 6; ++decimals, scaled *= 10)
      if (std::fabs(scaled - std::round(scaled)) <= 1e-6 * std::max(1.0, scaled)) break;
  std::string text = fixedDecimals(value / unit, decimals);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text + suffix;
}

std::string SessionChartLogic::wallClockText(const DateTime& time) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", time.hour(), time.minute(), time.second());
  return buf;
}

DateTime SessionChartLogic::instantAt(double x, const DateTime& reference) {
  return DateTime::fromMillisecondsSinceEpoch(static_cast<int64_t>(std::round(x)), reference.isUtc());
}

std::string SessionChartLogic::elapsedAxisLabel(double x, const DateTime& start, bool compact) {
  const int64_t s = elapsedSeconds(x, start);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s%lld:%02lld", s < 0 ? "-" : "", static_cast<long long>(std::llabs(s) / 60),
                static_cast<long long>(std::llabs(s) % 60));
  std::string text = buf;
  if (!compact) text += " (" + wallClockText(instantAt(x, start)) + ")";
  return text;
}

std::string SessionChartLogic::tooltipTitle(double x, const DateTime& start) {
  const int64_t s = elapsedSeconds(x, start);
  const int64_t a = std::llabs(s);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s%02lld:%02lld:%02lld", s < 0 ? "-" : "", static_cast<long long>(a / 3600),
                static_cast<long long>(a / 60 % 60), static_cast<long long>(a % 60));
  return std::string(buf) + " (" + wallClockText(instantAt(x, start)) + ")";
}

ChartYRange SessionChartLogic::layerYRange(double smallest, double largest) {
  const double margin = 0.1 * (largest - smallest) + 1;
  return {smallest - margin, largest + margin};
}

ChartYRange SessionChartLogic::stackedYExtents(std::string_view key, double smallest, double largest) {
  if (key == "pace") return {smallest, std::max(largest + 20, 0.0)};
  const double low = std::max(smallest - 5, 0.0);
  const double high = largest + 5;
  if (high - low < 12) {
    const double centre = (low + high) / 2;
    return {std::max(centre - 6, 0.0), centre + 6};
  }
  return {low, high};
}

std::optional<size_t> SessionChartLogic::nearestPointIndex(const std::vector<PlotPoint>& points, double x) {
  if (points.empty()) return std::nullopt;
  const auto it = std::lower_bound(points.begin(), points.end(), x, [](const PlotPoint& p, double t) { return p.x < t; });
  if (it == points.end()) return points.size() - 1;
  const auto i = static_cast<size_t>(it - points.begin());
  if (i == 0) return 0;
  // The first of equally near points: the earlier neighbour wins a tie, and equal x values before `it`
  // start at their first occurrence.
  size_t before = i - 1;
  while (before > 0 && points[before - 1].x == points[before].x) --before;
  return std::fabs(points[before].x - x) <= std::fabs(points[i].x - x) ? before : i;
}

GraphDefaultSelection SessionChartLogic::defaultSelection(const std::vector<std::string>& available) {
  GraphDefaultSelection out;
  for (const auto& key : available) {
    if (key == "hr") continue;
    if (key == "speed") {
      out.speedOnRight = true;
      continue;
    }
    out.unselected.push_back(key);
  }
  return out;
}

int SessionChartLogic::mainGraphHeight(bool showMultipleGraphs, size_t visibleCount) {
  if (!showMultipleGraphs) return 400;
  return std::clamp(static_cast<int>(visibleCount) * 200, 200, 800);
}

double SessionChartLogic::mapBetweenAxes(double value, const ChartYRange& from, const ChartYRange& to) {
  const double span = from.max - from.min;
  if (!(span > 0)) return to.min;
  return to.min + (value - from.min) / span * (to.max - to.min);
}

}  // namespace kestrun
