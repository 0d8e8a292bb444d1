// The chart canvas at 1200 × 400 offscreen with antialiasing: a five-hour ride recorded every second (a line
// with its area, 18,000 points), ten years of days as a line and as 3,650 bars, each painted into the plot's
// cached image; and one pointer move over the ride: the hit test, the cursor snap with the highlighted
// spot, then the cached image and the highlights drawn as the widget does. The general chart with four
// series of 18,000 points: one pointer move through the widget (snap, hover notification, the plot's
// highlights and the cursor layer with its card repainted), its build from processed series, and a
// relayout at a new size.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>

#include "core/graph/plot/axis/chart_axis_label_adapter.h"
#include "core/graph/plot/axis/chart_axis_scale.h"
#include "core/graph/plot/chart_hover_controller.h"
#include "core/graph/plot/plot_composition.h"
#include "core/graph/plot/general_chart_build.h"
#include <QMouseEvent>
#include <nlohmann/json.hpp>
#include "ui/kestrun_ui_library/kestrun_widgets/graph/general/chart_legends.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/general/plot_basic_graph_widget.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_canvas.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_chart_stack.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_renderer.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/qt_text_measurer.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace {

using namespace kestrun;

constexpr double kWidth = 1200, kHeight = 400;

void ensureApp() {
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_chart_painting";
    static char* argv[] = {name, nullptr};
    auto* a = new QApplication(argc, argv);
    ThemeManager::instance().install();
    return a;
  }();
  (void)app;
}

// The plot of one bundle through the engine's axes and titles and the line-and-bar composition.
PlotSpec plotOf(const ChartSeriesBundle& bundle, XAxisType axisType, ChartHoverController& hover) {
  const auto axis = ChartAxisScale::compute(std::vector<ChartSeriesBundle>{bundle}, nullptr, graphXValueMapper(axisType),
                                            false, std::nullopt, std::nullopt, true, axisType);
  const QtTextMeasurer measurer;
  ChartAxisLabelAdapter::TitleInputs in{kWidth, axis, ChartTextStyle{"", 11, 400}, {}, std::nullopt, std::nullopt,
                                        true, true, measurer};
  in.xAxisType = axisType;
  const auto titles = ChartAxisLabelAdapter::buildTitles(in);
  const ChartSeriesBundle none{bundle.kind == ChartBundleKind::bar ? ChartBundleKind::line : ChartBundleKind::bar};
  const bool bars = bundle.kind == ChartBundleKind::bar;
  MixedPlotInputs mixed{axis, bars ? bundle : none, bars ? none : bundle, titles, hover};
  auto spec = buildMixedPlot(mixed);
  for (auto& layer : spec.layers) layer.scaleBarsToSlots = layer.kind == ChartBundleKind::bar;
  return spec;
}

ChartSeriesBundle ride() {
  ChartSeriesBundle b;
  ChartLineSeries power;
  power.color = 0xFF7C3AEDu;
  power.width = 1;
  power.areaBelowColor = withAlpha(power.color, 0.25);
  uint32_t seed = 1;
  const double start = static_cast<double>(DateTime::local(2024, 6, 8, 9).millisecondsSinceEpoch());
  for (int s = 0; s < 18000; ++s) {
    seed = seed * 1664525u + 1013904223u;
    const double noise = static_cast<double>(seed >> 8) / static_cast<double>(1u << 24) - 0.5;
    power.points.push_back({start + s * 1000.0, std::max(0.0, 220 + 70 * std::sin(s / 300.0) + 80 * noise)});
  }
  power.markXOrder();
  b.lines = {power};
  b.meta = {{"Power", false, "power"}};
  return b;
}

std::vector<double> tenYearsOfDays() {
  std::vector<double> xs;
  for (int d = 0; d < 3650; ++d) xs.push_back(static_cast<double>(DateTime::local(2015, 1, 1 + d).millisecondsSinceEpoch()));
  return xs;
}

ChartSeriesBundle dailyLine() {
  ChartSeriesBundle b;
  ChartLineSeries line;
  line.color = 0xFFE11D48u;
  const auto xs = tenYearsOfDays();
  for (size_t i = 0; i < xs.size(); ++i) line.points.push_back({xs[i], 50 + 6 * std::sin(static_cast<double>(i) / 40.0)});
  line.markXOrder();
  b.lines = {line};
  b.meta = {{"Resting HR", false, "hr"}};
  return b;
}

ChartSeriesBundle dailyBars() {
  ChartSeriesBundle b{ChartBundleKind::bar};
  for (int64_t i = 0; i < 3650; ++i)
    b.barGroups.push_back({i, {BarRod{0, 5 + 4 * std::sin(static_cast<double>(i) / 11.0), 0xFF0EA5E9u, 12, {}}}, 2, {}});
  return b;
}

void paintStatic(benchmark::State& state, const ChartSeriesBundle& bundle, XAxisType axisType) {
  ensureApp();
  ChartHoverController hover;
  PlotRenderer renderer;
  renderer.setSpec(plotOf(bundle, axisType, hover));
  renderer.setSize(QSizeF(kWidth, kHeight));
  QImage image(static_cast<int>(kWidth), static_cast<int>(kHeight), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    renderer.paintStatic(p);
    p.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}

void BM_Ride18000LineWithArea(benchmark::State& state) { paintStatic(state, ride(), XAxisType::intraDay); }
void BM_TenYearDailyLine(benchmark::State& state) { paintStatic(state, dailyLine(), XAxisType::date); }
void BM_TenYearDailyBars(benchmark::State& state) { paintStatic(state, dailyBars(), XAxisType::record); }

void BM_RideHoverRepaint(benchmark::State& state) {
  ensureApp();
  const auto bundle = ride();
  std::vector<double> xs;
  for (const auto& p : bundle.lines[0].points) xs.push_back(p.x);
  ChartHoverController hover(xs);
  PlotRenderer renderer;
  renderer.setSpec(plotOf(bundle, XAxisType::intraDay, hover));
  renderer.setSize(QSizeF(kWidth, kHeight));
  QImage cache(static_cast<int>(kWidth), static_cast<int>(kHeight), QImage::Format_ARGB32_Premultiplied);
  cache.fill(Qt::transparent);
  {
    QPainter p(&cache);
    p.setRenderHint(QPainter::Antialiasing, true);
    renderer.paintStatic(p);
  }
  QImage screen(cache.size(), QImage::Format_ARGB32_Premultiplied);
  const size_t layer = *renderer.touchLayer();
  const auto& onEvent = renderer.spec().layers[layer].touch.onEvent;
  double x = renderer.plotRect().left() + 10;
  for (auto _ : state) {
    x = x > renderer.plotRect().right() - 10 ? renderer.plotRect().left() + 10 : x + 7;
    const QPointF pos(x, 200);
    const auto response = renderer.hitTest(layer, pos);
    onEvent({ChartPointerEventKind::move, x - renderer.plotRect().left(), 200.0}, response);
    QPainter p(&screen);
    p.drawImage(QPointF(0, 0), cache);
    p.setRenderHint(QPainter::Antialiasing, true);
    renderer.paintHighlights(p);
    p.end();
    benchmark::DoNotOptimize(screen.constBits());
  }
}

BENCHMARK(BM_Ride18000LineWithArea)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenYearDailyLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenYearDailyBars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RideHoverRepaint)->Unit(benchmark::kMillisecond);

// Four series of a five-hour ride recorded every second, as raw query rows on the minute axis.
PlotBasicGraphInputs generalChartInputs() {
  PlotBasicGraphInputs in;
  in.configuration.xAxisType = XAxisType::minute;
  in.configuration.showLegend = false;
  const char* metrics[] = {"sample.power", "sample.heart_rate", "sample.cadence", "sample.speed"};
  const DateTime start = DateTime::local(2024, 6, 8, 9);
  for (int s = 0; s < 4; ++s) {
    KestrunVariableWithData v;
    v.variable.key = metrics[s];
    v.variable.metric = metrics[s];
    v.variable.name = metrics[s];
    v.variable.calculationType = CalculationType::average;
    v.variable.showAverage = false;
    v.variable.yAxisSide = s < 2 ? YAxisSide::left : YAxisSide::right;
    v.data.reserve(18000);
    for (int i = 0; i < 18000; ++i) {
      Json row = Json::object();
      row["time"] = start.add(std::chrono::seconds(i)).toIso8601String();
      row[metrics[s]] = 100.0 + (i * (s + 3)) % 57 + 20 * std::sin(i / 300.0);
      v.data.push_back(std::move(row));
    }
    in.series.push_back(std::move(v));
  }
  return in;
}

void BM_GeneralChartPointerMove(benchmark::State& state) {
  ensureApp();
  auto in = generalChartInputs();
  size_t hovers = 0;
  in.onHover = [&hovers](double, double) { ++hovers; };
  PlotBasicGraphWidget chart(std::move(in));
  chart.resize(static_cast<int>(kWidth), static_cast<int>(kHeight));
  chart.show();
  QApplication::processEvents();
  auto* stack = chart.chartStack();
  auto* canvas = stack->canvas();
  const QRectF plot = canvas->plotRect();
  QImage screen(stack->size(), QImage::Format_ARGB32_Premultiplied);
  stack->render(&screen);  // the plot's cached image
  double x = plot.left() + 10;
  for (auto _ : state) {
    x = x > plot.right() - 10 ? plot.left() + 10 : x + 7;
    const QPointF at(x, plot.center().y());
    QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    stack->render(&screen);
    benchmark::DoNotOptimize(screen.constBits());
  }
  if (hovers == 0 || chart.processRuns() != 1) state.SkipWithError("the moves should only notify");
}
BENCHMARK(BM_GeneralChartPointerMove)->Unit(benchmark::kMillisecond);

void BM_GeneralChartBuildFromProcessedSeries(benchmark::State& state) {
  ensureApp();
  const auto in = generalChartInputs();
  const auto processed = processChartSeries(in.configuration, in.series);
  const StaticChartThemeColors colors(Brightness::light);
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = processed;
    state.ResumeTiming();
    auto build = buildGeneralChart({in.configuration, in.series, std::nullopt, std::nullopt, colors}, std::move(copy));
    benchmark::DoNotOptimize(build.axis.maxY);
    state.PauseTiming();
    build = {};
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GeneralChartBuildFromProcessedSeries)->Unit(benchmark::kMillisecond);

void BM_GeneralChartRelayout(benchmark::State& state) {
  ensureApp();
  PlotBasicGraphWidget chart(generalChartInputs());
  chart.resize(static_cast<int>(kWidth), static_cast<int>(kHeight));
  chart.show();
  QApplication::processEvents();
  int step = 1;
  for (auto _ : state) {
    chart.resize(static_cast<int>(kWidth) - (step++ % 2) * 40, static_cast<int>(kHeight));
    QApplication::processEvents();
    benchmark::DoNotOptimize(chart.plotSpec().layers.size());
  }
}
BENCHMARK(BM_GeneralChartRelayout)->Unit(benchmark::kMillisecond);

}  // namespace
