#include "core/graph/plot/chart_overlays.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "core/ui_rules/value_formatters.h"

namespace kestrun {
namespace {

uint32_t channelHalfWayToWhite(Argb color, int shift) {
  const double c = static_cast<double>((color >> shift) & 0xFF);
  return static_cast<uint32_t>(std::lround(c + (255.0 - c) * 0.5)) << shift;
}

}  // namespace

Argb ChartOverlays::blendWithWhite(Argb color) {
  const double a = static_cast<double>(color >> 24);
  const auto alpha = static_cast<uint32_t>(std::lround(a + (255.0 - a) * 0.5)) << 24;
  return alpha | channelHalfWayToWhite(color, 16) | channelHalfWayToWhite(color, 8) | channelHalfWayToWhite(color, 0);
}

ChartLineSeries ChartOverlays::dashedLine(Argb color, DashPattern dash, std::vector<PlotPoint> points) {
  ChartLineSeries line;
  line.points = std::move(points);
  line.color = color;
  line.width = 2;
  line.dash = dash;
  line.markXOrder();
  return line;
}

std::optional<ChartLineSeries> ChartOverlays::averageLine(const std::vector<PlotPoint>& points, Argb color,
                                                          double average) {
  if (points.empty()) return std::nullopt;
  return dashedLine(color, {5, 5}, {{points.front().x, average}, {points.back().x, average}});
}

std::optional<ChartLineSeries> ChartOverlays::movingAverageLine(const std::vector<PlotPoint>& points, Argb color) {
  if (points.size() < 2) return std::nullopt;
  std::vector<PlotPoint> averaged;
  averaged.reserve(points.size());
  for (size_t i = 0; i < points.size(); ++i)
    averaged.push_back({points[i].x, i == 0 ? points[0].y : (points[i - 1].y + points[i].y) / 2});
  return dashedLine(color, {2, 3}, std::move(averaged));
}

std::optional<ChartLineSeries> ChartOverlays::linearTrendLine(const std::vector<PlotPoint>& points, Argb color) {
  if (points.size() < 2) return std::nullopt;
  const double n = static_cast<double>(points.size());
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const auto& p : points) {
    sx += p.x;
    sy += p.y;
    sxx += p.x * p.x;
    sxy += p.x * p.y;
  }
  const double d = n * sxx - sx * sx;
  if (d == 0) return std::nullopt;
  const double slope = (n * sxy - sx * sy) / d;
  const double intercept = (sy - slope * sx) / n;
  const double x0 = points.front().x, x1 = points.back().x;
  return dashedLine(color, {8, 8}, {{x0, slope * x0 + intercept}, {x1, slope * x1 + intercept}});
}

std::vector<ChartLineSeries> ChartOverlays::build(Argb seriesColor, const std::vector<PlotPoint>& points,
                                                  const std::optional<MetricStatistics>& statistics,
                                                  const KestrunVariable& variable) {
  std::vector<ChartLineSeries> out;
  if (!supportsParentOnlyOverlays(variable.type)) return out;
  const Argb color = blendWithWhite(seriesColor);
  if (variable.showLinearTrend)
    if (auto line = linearTrendLine(points, color)) out.push_back(std::move(*line));
  if (variable.showMovingAverage)
    if (auto line = movingAverageLine(points, color)) out.push_back(std::move(*line));
  if (variable.showAverage && statistics)
    if (auto line = averageLine(points, color, statistics->average.toDouble())) out.push_back(std::move(*line));
  // In the series' own unit: they count toward, and are drawn against, their series' axis.
  for (auto& line : out) line.overlayOnSecondaryAxis = variable.yAxisSide == YAxisSide::right;
  return out;
}

std::set<size_t> extremeIndices(const std::vector<PlotPoint>& points) {
  if (points.empty()) return {};
  size_t lo = 0, hi = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    if (points[i].y < points[lo].y) lo = i;
    if (points[i].y > points[hi].y) hi = i;
  }
  return {lo, hi};
}

ChartLineDots chartValueLabelDotData(Argb seriesColor, const ChartThemeColors& colors, bool showDots,
                                     const std::vector<PlotPoint>& points, const KestrunVariable& variable) {
  ChartLineDots dots;
  if (variable.valueLabelMode == GraphValueLabelMode::off || points.empty()) {
    dots.show = showDots;
    dots.plain = {2, seriesColor};
    return dots;
  }
  const bool all = variable.valueLabelMode == GraphValueLabelMode::all;
  const std::set<size_t> labelled = all ? std::set<size_t>{} : extremeIndices(points);
  dots.show = true;
  dots.plain = {1, seriesColor};
  const Argb textColor = colors.onSurface();
  const Argb background = withAlpha(colors.surface(), 0.9);
  auto label = [&](size_t i) {
    const bool extreme = labelled.contains(i);
    return PlotValueLabelDot{attemptToFormatVariableData(variable.metric, Json(points[i].y)), seriesColor, textColor,
                             background, extreme, showDots, extreme};
  };
  if (all) {
    dots.labels.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) dots.labels.emplace_back(i, label(i));
  } else {
    for (size_t i : labelled) dots.labels.emplace_back(i, label(i));
  }
  return dots;
}

}  // namespace kestrun
