#pragma once
// Builders of the chart-canvas tests: realistic series run through the chart engine (builders, merge, axis
// scale, titles, the line-and-bar composition) into a plot description, with bars on date-like axes moved
// onto slots as the general chart does; and a chart window with its canvas and cursor layer.
#include <QApplication>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/graph/plot/axis/chart_axis_label_adapter.h"
#include "core/graph/plot/axis/chart_axis_scale.h"
#include "core/graph/plot/chart_bar_slots.h"
#include "core/graph/plot/chart_data_utils.h"
#include "core/graph/plot/chart_hover_controller.h"
#include "core/graph/plot/chart_overlays.h"
#include "core/graph/plot/models/chart_context.h"
#include "core/graph/plot/plot_composition.h"
#include "core/graph/plot/series_builders/chart_series_factory.h"
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"
#include "core/widget_spec/kestrun_variable.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/chart_trackball_overlay.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_canvas.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_chart_stack.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/qt_text_measurer.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun::chart_canvas_test {

inline KestrunVariable series(const std::string& metric, GraphType type, Argb color, const std::string& name = {}) {
  KestrunVariable v;
  v.key = metric;
  v.metric = metric;
  v.name = name.empty() ? metric : name;
  v.type = type;
  v.calculationType = CalculationType::average;
  v.color = color;
  v.overrideThemeColor = true;
  v.showAverage = false;
  return v;
}

inline KestrunVariable child(const std::string& metric, Argb color, int64_t position) {
  KestrunVariable c = series(metric, GraphType::line, color);
  c.position = position;
  return c;
}

// Days (or weeks) from a local date as epoch milliseconds.
inline double localDayMs(int y, int m, int d) {
  return static_cast<double>(DateTime::local(y, m, d).millisecondsSinceEpoch());
}

struct SeriesRows {
  KestrunVariable variable;
  std::vector<Json> rows;
};

// Where rows carry a series' value, and a composite series' child's value.
inline std::string valueKey(const KestrunVariable& v) { return seriesYValueKey(v); }
inline std::string childKey(const KestrunVariable& c) { return kestrunVariableSeriesValueKey(c, true); }

// Rows of one value per date under `xKey` ("date", "week", …) per value key; NaN leaves the value out.
inline std::vector<Json> datedRows(const char* xKey, const std::vector<DateTime>& dates,
                                   const std::vector<std::pair<std::string, std::vector<double>>>& values) {
  std::vector<Json> rows;
  for (size_t i = 0; i < dates.size(); ++i) {
    Json r = Json::object();
    r[xKey] = dates[i].toIso8601String();
    for (const auto& [key, ys] : values)
      if (i < ys.size() && std::isfinite(ys[i])) r[key] = ys[i];
    rows.push_back(std::move(r));
  }
  return rows;
}

inline std::vector<DateTime> days(int y, int m, int d, int count, int step = 1) {
  std::vector<DateTime> out;
  for (int i = 0; i < count; ++i) out.push_back(DateTime::local(y, m, d + i * step));
  return out;
}

struct BuiltChart {
  PlotSpec spec;
  ChartAxisConfig axis;
  std::vector<double> reindexed;
  double leftInset = 0, rightInset = 0, bottomInset = 0;
};

struct ChartOptions {
  XAxisType axisType = XAxisType::date;
  double width = 640;
  bool startYFromZero = false;
  bool fillBetweenPeriodOverPeriod = false;
  bool overlays = false;  // average, moving average and trend of line series
  bool showDots = false;
};

// Bars and lines on date-like axes moved onto common slots, as the general chart does.
inline std::vector<double> reindexOntoSlots(ChartSeriesBundle& bars, ChartSeriesBundle& lines,
                                            const std::set<double>& xs = {}) {
  auto moved = reindexForBars(lines, bars, xs);
  bars = std::move(moved.bars);
  lines = std::move(moved.lines);
  return std::move(moved.slotXs);
}

inline BuiltChart buildChart(const std::vector<SeriesRows>& input, ChartHoverController& hover,
                             const ChartOptions& options = {}) {
  const StaticChartThemeColors colors(ThemeManager::instance().brightness());
  const auto mapper = graphXValueMapper(options.axisType);
  ChartSeriesBundle bars{ChartBundleKind::bar}, lines{ChartBundleKind::line};
  std::optional<std::string> primary, secondary;
  std::set<double> rowXs;  // every row's x: rows without a value still have their slot
  for (const auto& s : input) {
    const auto plotted = PlottedRows::of(s.rows, mapper, options.axisType, seriesYValueKey(s.variable));
    for (double x : plotted.xs) rowXs.insert(std::round(x));
    for (auto& b : ChartSeriesFactory::createBundles({s.variable, s.rows, plotted, options.axisType, colors},
                                                     options.showDots)) {
      if (b.kind == ChartBundleKind::bar) bars = std::move(bars).merge(std::move(b));
      else lines = std::move(lines).merge(std::move(b));
    }
    (s.variable.yAxisSide == YAxisSide::right ? secondary : primary) = s.variable.metric;
  }
  if (options.overlays) {
    ChartSeriesBundle extra;
    for (size_t i = 0; i < lines.lines.size(); ++i) {
      const auto& l = lines.lines[i];
      double sum = 0;
      size_t n = 0;
      for (const auto& p : l.points)
        if (std::isfinite(p.y)) sum += p.y, ++n;
      const Argb c = ChartOverlays::blendWithWhite(l.color);
      if (auto t = ChartOverlays::linearTrendLine(l.points, c)) extra.lines.push_back(*t);
      if (auto m = ChartOverlays::movingAverageLine(l.points, c)) extra.lines.push_back(*m);
      if (n > 0)
        if (auto a = ChartOverlays::averageLine(l.points, c, sum / static_cast<double>(n))) extra.lines.push_back(*a);
    }
    for (auto& l : extra.lines) lines.lines.push_back(std::move(l));
  }
  BuiltChart out;
  const bool reindex = isDateLikeChartAxis(options.axisType) && !bars.barGroups.empty();
  if (reindex) out.reindexed = reindexOntoSlots(bars, lines, rowXs);
  std::vector<ChartSeriesBundle> all;
  if (!bars.barGroups.empty()) all.push_back(bars);
  if (!lines.lines.empty()) all.push_back(lines);
  out.axis = ChartAxisScale::compute(all, nullptr, mapper, false, std::nullopt, std::nullopt, options.startYFromZero,
                                     options.axisType);
  if (reindex) out.axis = axisForSlots(out.axis, out.reindexed.size());

  const QtTextMeasurer measurer;
  ChartAxisLabelAdapter::TitleInputs titleInputs{options.width, out.axis, ChartTextStyle{"", 11, 400},
                                                 out.reindexed, primary, secondary, true, true, measurer};
  titleInputs.xAxisType = options.axisType;
  const ChartAxisTitles titles = ChartAxisLabelAdapter::buildTitles(titleInputs);

  std::set<double> xs;
  for (const auto& g : bars.barGroups) xs.insert(static_cast<double>(g.x));
  for (const auto& l : lines.lines)
    for (const auto& p : l.points)
      if (std::isfinite(p.x)) xs.insert(p.x);
  hover.updateXValues(std::vector<double>(xs.begin(), xs.end()));

  std::vector<std::string> keys;
  MixedPlotInputs mixed{out.axis, bars, lines, titles, hover};
  mixed.dividerColor = appTheme().dividerColor;
  mixed.fillBetweenPeriodOverPeriod = options.fillBetweenPeriodOverPeriod;
  const double left = titles.left.show ? titles.left.reservedSize : 0;
  const double right = titles.right.show ? titles.right.reservedSize : 0;
  mixed.pointerFallback = [&hover, axis = out.axis, left, right, width = options.width](double x, double) {
    return resolveHoverFallbackX(x, width, left, right, axis.minX, axis.maxX, hover);
  };
  out.spec = buildMixedPlot(mixed);
  for (auto& layer : out.spec.layers) layer.scaleBarsToSlots = layer.kind == ChartBundleKind::bar;
  out.leftInset = left;
  out.rightInset = right;
  out.bottomInset = titles.bottom.show ? titles.bottom.reservedSize : 0;
  return out;
}

// A shown chart: canvas and cursor layer over a plot description.
struct ChartWindow {
  std::unique_ptr<PlotChartStack> stack;
  ChartHoverController hover;
  BuiltChart built;
};

// A pointer move delivered to the widget as the window system would.
inline void movePointer(QWidget* w, QPointF at) {
  QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &move);
}

inline void showChart(ChartWindow& w, BuiltChart built, int width, int height,
                      std::function<std::optional<ChartTooltipData>()> tooltip = {}) {
  w.built = std::move(built);
  w.stack = std::make_unique<PlotChartStack>();
  w.stack->resize(width, height);
  w.stack->canvas()->setSpec(w.built.spec);
  ChartTrackballOverlayConfig overlay;
  overlay.controller = &w.hover;
  overlay.minX = w.built.axis.minX;
  overlay.maxX = w.built.axis.maxX;
  overlay.leftInset = w.built.leftInset;
  overlay.rightInset = w.built.rightInset;
  overlay.bottomInset = w.built.bottomInset;
  overlay.tooltipBuilder = std::move(tooltip);
  w.stack->overlay()->setConfig(std::move(overlay));
  w.stack->show();
  QApplication::processEvents();
}

}  // namespace kestrun::chart_canvas_test

namespace kestrun::chart_canvas_test {

// A five-hour ride sampled every second: power with its area and heart rate, on a time-of-day axis.
inline BuiltChart rideChart(ChartHoverController& hover, double width) {
  const double start = static_cast<double>(DateTime::local(2024, 6, 8, 9, 0).millisecondsSinceEpoch());
  ChartSeriesBundle lines;
  ChartLineSeries power, heartRate;
  power.color = 0xFF7C3AEDu;
  power.width = 1;
  power.areaBelowColor = withAlpha(power.color, 0.25);
  heartRate.color = 0xFFE11D48u;
  heartRate.width = 1.5;
  uint32_t seed = 12345;
  auto noise = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24) - 0.5;
  };
  double hr = 95;
  for (int s = 0; s < 18000; ++s) {
    const double x = start + s * 1000.0;
    const bool interval = (s / 600) % 3 == 1;
    const double target = (interval ? 290 : 190) + 25 * std::sin(s / 240.0);
    const double p = std::max(0.0, target + 60 * noise() + (s % 97 == 0 ? 250 : 0));
    hr += ((interval ? 162 : 138) - hr) * 0.01 + noise() * 0.6;
    power.points.push_back({x, s > 17900 ? 0 : p});
    heartRate.points.push_back({x, hr});
  }
  power.markXOrder();
  heartRate.markXOrder();
  lines.lines = {power, heartRate};
  lines.meta = {{"Power", false, "power"}, {"Heart rate", false, "hr"}};
  BuiltChart out;
  out.axis = ChartAxisScale::compute(std::vector<ChartSeriesBundle>{lines}, nullptr, graphXValueMapper(XAxisType::intraDay),
                                     false, std::nullopt, std::nullopt, true, XAxisType::intraDay);
  const QtTextMeasurer measurer;
  ChartAxisLabelAdapter::TitleInputs in{width, out.axis, ChartTextStyle{"", 11, 400}, {}, std::nullopt, std::nullopt,
                                        true, true, measurer};
  in.xAxisType = XAxisType::intraDay;
  const auto titles = ChartAxisLabelAdapter::buildTitles(in);
  std::vector<double> xs;
  for (const auto& p : power.points) xs.push_back(p.x);
  hover.updateXValues(std::move(xs));
  ChartSeriesBundle noBars{ChartBundleKind::bar};
  MixedPlotInputs mixed{out.axis, noBars, lines, titles, hover};
  mixed.dividerColor = appTheme().dividerColor;
  out.spec = buildMixedPlot(mixed);
  out.leftInset = titles.left.reservedSize;
  out.bottomInset = titles.bottom.reservedSize;
  return out;
}

}  // namespace kestrun::chart_canvas_test
