#pragma once
// Reference lines a plain series can ask for over its own data (average, moving average, least-squares
// trend) as extra dashed line series, and the value-label dots of a series' points.
#include <optional>
#include <set>
#include <vector>

#include "core/graph/plot/models/chart_context.h"
#include "core/graph/plot/models/chart_series_bundle.h"
#include "core/widget_spec/kestrun_variable.h"
#include "core/widget_spec/metric_statistics.h"

namespace kestrun {

class ChartOverlays {
 public:
  // In order: trend, moving average, average (with statistics); none for composite series. `points` are the
  // series' points sorted by x; the lines are the series colour blended half-way to white.
  static std::vector<ChartLineSeries> build(Argb seriesColor, const std::vector<PlotPoint>& points,
                                            const std::optional<MetricStatistics>& statistics,
                                            const KestrunVariable& variable);

  static std::optional<ChartLineSeries> averageLine(const std::vector<PlotPoint>& points, Argb color, double average);
  // A two-point window: each point the mean of itself and its predecessor.
  static std::optional<ChartLineSeries> movingAverageLine(const std::vector<PlotPoint>& points, Argb color);
  static std::optional<ChartLineSeries> linearTrendLine(const std::vector<PlotPoint>& points, Argb color);
  static ChartLineSeries dashedLine(Argb color, DashPattern dash, std::vector<PlotPoint> points);
  static Argb blendWithWhite(Argb color);
};

// The dots of a line series by its value-label mode: plain dots of radius 2 when it shows dots (mode off);
// a label at every point (all); labels at the first minimum and maximum, highlighted, and dots of radius 1
// elsewhere (extremes). Texts are the metric's value texts.
ChartLineDots chartValueLabelDotData(Argb seriesColor, const ChartThemeColors& colors, bool showDots,
                                     const std::vector<PlotPoint>& points, const KestrunVariable& variable);

// The first minimum and the first maximum by y (NaN never wins).
std::set<size_t> extremeIndices(const std::vector<PlotPoint>& points);

}  // namespace kestrun
