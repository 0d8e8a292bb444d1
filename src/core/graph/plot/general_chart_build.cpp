#include "core/graph/plot/general_chart_build.h"

#include <algorithm>
#include <cmath>

#include "core/graph/data_processors/series_data_processor.h"
#include "core/graph/graph_tag_lookup.h"
#include "core/graph/plot/axis/chart_axis_scale.h"
#include "core/graph/plot/chart_bar_slots.h"
#include "core/graph/plot/chart_overlays.h"
#include "core/graph/plot/series_builders/chart_series_factory.h"

namespace kestrun {

std::vector<KestrunVariableWithData> processChartSeries(const GraphConfiguration& configuration,
                                                        const std::vector<KestrunVariableWithData>& series) {
  std::vector<KestrunVariableWithData> out;
  out.reserve(series.size());
  for (const auto& s : series) {
    if (s.data.empty()) {
      KestrunVariableWithData empty;
      empty.variable = s.variable;
      empty.statistics = s.statistics;
      empty.childMetricStatistics = s.childMetricStatistics;
      out.push_back(std::move(empty));
      continue;
    }
    out.push_back(
        SeriesDataProcessor::processVariableData(configuration.showMissingPoints, configuration, s.data, s.variable));
  }
  return out;
}

std::optional<std::string> chartAxisMetric(const std::vector<KestrunVariableWithData>& series, bool right) {
  for (const auto& s : series) {
    const auto& v = s.variable;
    if ((v.yAxisSide == YAxisSide::right) != right) continue;
    if (!v.children.empty() && v.type != GraphType::stackedBar100 && v.type != GraphType::stackedArea100) {
      const auto lowest = std::min_element(v.children.begin(), v.children.end(),
                                           [](const auto& a, const auto& b) { return a.position < b.position; });
      return lowest->metric;
    }
    return v.metric;
  }
  return std::nullopt;
}

std::vector<ChartLineSeries> chartLimitLines(const KestrunVariable& variable, const std::vector<PlotPoint>& points) {
  std::vector<ChartLineSeries> out;
  if (isComposite(variable.type) || variable.limits.empty()) return out;
  double first = NAN, last = NAN;
  for (const auto& p : points) {
    if (!std::isfinite(p.x)) continue;
    if (!std::isfinite(first) || p.x < first) first = p.x;
    if (!std::isfinite(last) || p.x > last) last = p.x;
  }
  if (!std::isfinite(first)) return out;
  for (const auto& limit : variable.limits) {
    if (!std::isfinite(limit.value)) continue;
    ChartLineSeries line = ChartOverlays::dashedLine(limit.color, DashPattern{12, 4},
                                                     {{first, limit.value}, {last, limit.value}});
    line.width = 1.5;
    line.overlayOnSecondaryAxis = variable.yAxisSide == YAxisSide::right;
    out.push_back(std::move(line));
  }
  return out;
}

namespace {

ChartSeriesBundle mergeByKind(std::vector<ChartSeriesBundle>& bundles, ChartBundleKind kind) {
  ChartSeriesBundle merged{kind};
  for (auto& b : bundles)
    if (b.kind == kind && !b.isEmpty()) merged = std::move(merged).merge(std::move(b));
  return merged;
}

// A real x moved onto its slot (the slots hold every point's x, so the match is exact).
double toSlot(const std::vector<double>& slotXs, double x) {
  const auto it = std::lower_bound(slotXs.begin(), slotXs.end(), x);
  return static_cast<double>(std::min<size_t>(static_cast<size_t>(it - slotXs.begin()), slotXs.size() - 1));
}

}  // namespace

GeneralChartBuild buildGeneralChart(const GeneralChartInputs& in, std::vector<KestrunVariableWithData> processed) {
  GeneralChartBuild b;
  const auto& config = in.configuration;
  if (in.series.empty()) {
    b.emptyText = kChartNoSeriesText;
    return b;
  }
  b.processed = std::move(processed);
  const bool anyRows = std::any_of(b.processed.begin(), b.processed.end(),
                                   [](const auto& s) { return !s.seriesData.empty(); });
  if (!anyRows) {
    b.emptyText = kChartNothingPlottedText;
    return b;
  }
  const XAxisType axisType = config.xAxisType;
  b.mapper = graphXValueMapper(axisType);

  std::vector<ChartSeriesBundle> bundles;
  std::vector<ChartLineSeries> overlays;
  std::vector<std::pair<const KestrunVariable*, std::vector<PlotPoint>>> limitSources;
  b.plotted.reserve(b.processed.size());
  for (const auto& s : b.processed) {
    const auto& v = s.variable;
    b.plotted.push_back(PlottedRows::of(s.seriesData, b.mapper, axisType, seriesYValueKey(v)));
    const auto& plotted = b.plotted.back();
    const ChartSeriesInput input{v, s.seriesData, plotted, axisType, in.colors};
    for (auto& bundle : ChartSeriesFactory::createBundles(input, v.type != GraphType::area))
      bundles.push_back(std::move(bundle));
    if (isComposite(v.type) || s.seriesData.empty()) continue;
    const bool wantsOverlays = v.showLinearTrend || v.showMovingAverage || v.showAverage;
    if (!wantsOverlays && v.limits.empty()) continue;
    auto points = buildPlotPoints(s.seriesData, plotted, seriesYValueKey(v));
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& c) { return a.x < c.x; });
    if (wantsOverlays) {
      KestrunVariable overlayVariable = v;
      // Average lines only in charts of one or two series.
      if (in.series.size() > 2) overlayVariable.showAverage = false;
      for (auto& line : ChartOverlays::build(resolveSeriesColor(v, in.colors), points, s.statistics, overlayVariable))
        overlays.push_back(std::move(line));
    }
    if (!v.limits.empty()) limitSources.emplace_back(&v, std::move(points));
  }

  b.lines = mergeByKind(bundles, ChartBundleKind::line);
  b.bars = mergeByKind(bundles, ChartBundleKind::bar);
  for (auto& line : overlays) b.lines.lines.push_back(std::move(line));
  if (b.lines.isEmpty() && b.bars.isEmpty()) {
    b.emptyText = kChartNothingPlottedText;
    return b;
  }

  b.barsReindexed = !b.bars.isEmpty() && isDateLikeChartAxis(axisType);
  if (b.barsReindexed) {
    auto moved = reindexForBars(b.lines, b.bars);
    b.lines = std::move(moved.lines);
    b.bars = std::move(moved.bars);
    b.reindexedXValues = std::move(moved.slotXs);
    for (size_t i = 0; i < b.reindexedXValues.size(); ++i) b.hoverXValues.push_back(static_cast<double>(i));
  } else {
    b.hoverXValues = collectChartXValues(b.plotted);
  }

  for (auto& [variable, points] : limitSources) {
    if (b.barsReindexed && !b.reindexedXValues.empty())
      for (auto& p : points)
        if (std::isfinite(p.x)) p.x = toSlot(b.reindexedXValues, p.x);
    for (auto& line : chartLimitLines(*variable, points)) b.limits.lines.push_back(std::move(line));
  }

  std::vector<const ChartSeriesBundle*> forAxis;
  if (!b.lines.isEmpty()) forAxis.push_back(&b.lines);
  if (!b.bars.isEmpty()) forAxis.push_back(&b.bars);
  if (!b.limits.isEmpty()) forAxis.push_back(&b.limits);
  const std::vector<Json>* categoryRows = axisType == XAxisType::category ? &b.processed.front().seriesData : nullptr;
  b.axis = ChartAxisScale::compute(forAxis, categoryRows, b.mapper, config.periodOverPeriodComparison, in.endDate,
                                   in.startDate, config.startYAxisFromZero, axisType);
  if (b.barsReindexed) b.axis = axisForSlots(b.axis, b.reindexedXValues.size());
  b.primaryMetric = chartAxisMetric(b.processed, false);
  b.secondaryMetric = chartAxisMetric(b.processed, true);
  return b;
}

std::optional<GraphContextMenuData> buildContextMenuDataAtHighlightX(
    const std::optional<std::string>& xAxis, std::optional<double> highlightX, const std::vector<double>& xValues,
    bool isIndexBased, const std::vector<KestrunVariableWithData>& series, const std::vector<PlottedRows>& plotted,
    XAxisType xAxisType) {
  if (!highlightX || !std::isfinite(*highlightX)) return std::nullopt;
  double target = *highlightX;
  if (isIndexBased && !xValues.empty()) {
    const double index = std::clamp(std::round(*highlightX), 0.0, static_cast<double>(xValues.size() - 1));
    target = xValues[static_cast<size_t>(index)];
  }
  GraphContextMenuData data;
  bool haveX = false;
  for (size_t s = 0; s < series.size() && s < plotted.size(); ++s) {
    const auto& rows = series[s].seriesData;
    const auto& xs = plotted[s].xs;
    for (size_t r = 0; r < rows.size() && r < xs.size(); ++r) {
      if (!(std::abs(xs[r] - target) < 0.001)) continue;
      if (!haveX)
        if (auto x = xValueFromDataPoint(rows[r], xAxisType, xAxis)) {
          data.xValue = std::move(*x);
          haveX = true;
        }
      data.dataPoints.push_back(rows[r]);
      break;
    }
  }
  if (!haveX || data.dataPoints.empty()) return std::nullopt;
  return data;
}

}  // namespace kestrun
