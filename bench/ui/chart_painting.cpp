// The chart canvas at 1200 × 400 offscreen with antialiasing: a five-hour ride recorded every second (a line
// with its area, 18,000 points), ten years of days as a line and as 3,650 bars, each painted into the plot's
// cached image; and one pointer move over the ride: the hit test, the cursor snap with the highlighted
// spot, then the cached image and the highlights drawn as the widget does.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>

#include "core/graph/plot/axis/chart_axis_label_adapter.h"
#include "core/graph/plot/axis/chart_axis_scale.h"
#include "core/graph/plot/chart_hover_controller.h"
#include "core/graph/plot/plot_composition.h"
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

}  // namespace
