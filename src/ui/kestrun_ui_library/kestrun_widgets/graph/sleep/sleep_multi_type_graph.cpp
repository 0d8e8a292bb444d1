#include "ui/kestrun_ui_library/kestrun_widgets/graph/sleep/sleep_multi_type_graph.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "core/graph/plot/axis/chart_axis_label_adapter.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/chart_trackball_overlay.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_canvas.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_chart_stack.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {
constexpr double kNightLeftReserved = 40;
constexpr double kNightBottomReserved = 52;
}  // namespace

SleepMultiTypeBodyPlot::SleepMultiTypeBodyPlot(std::vector<SleepSampleSeries> series, SleepChartHoverHooks hooks,
                                               QWidget* parent)
    : CursorChart({}, hooks.onDisposed, parent), series_(std::move(series)), hooks_(std::move(hooks)) {
  if (hooks_.onHoverControllerCreated) hooks_.onHoverControllerCreated(controller());
  startRebuilding();
}

std::optional<ChartTooltipData> SleepMultiTypeBodyPlot::tooltip() const {
  const auto x = controller().highlightX();
  if (!x) return std::nullopt;
  ChartTooltipData data;
  for (const auto& s : series_) {
    const auto i = nearestSleepSampleIndex(s.points, *x);
    if (!i) continue;
    const auto& point = s.points[*i];
    if (!data.title) data.title = localClockText(point.time);
    data.entries.push_back({s.label, sleepSampleValueText(s.key, point.value), s.color, kChartGlyphLine});
  }
  return data;
}

void SleepMultiTypeBodyPlot::rebuild() {
  std::set<double> xs;
  double minY = INFINITY, maxY = -INFINITY;
  std::vector<ChartLineSeries> lines;
  for (const auto& s : series_) {
    if (s.points.empty()) continue;
    ChartLineSeries line;
    line.color = s.color;
    line.width = 2;
    for (const auto& p : s.points) {
      const auto t = static_cast<double>(p.time.millisecondsSinceEpoch());
      xs.insert(t);
      line.points.push_back({t, p.value});
      minY = std::min(minY, p.value);
      maxY = std::max(maxY, p.value);
    }
    line.markXOrder();
    lines.push_back(std::move(line));
  }
  if (lines.empty()) return;
  controller().updateXValues(std::vector<double>(xs.begin(), xs.end()));
  const double minX = *xs.begin(), maxX = *xs.rbegin();
  if (maxY <= minY) {
    minY -= 1;
    maxY += 1;
  }

  PlotLayer layer;
  layer.kind = ChartBundleKind::line;
  layer.minX = minX;
  layer.maxX = maxX > minX ? maxX : minX + 1;
  layer.minY = minY;
  layer.maxY = maxY;
  layer.hover = &controller();
  layer.grid.horizontal = true;
  layer.grid.color = withAlpha(appTheme().dividerColor, 0.35);
  layer.grid.dash = DashPattern{4, 4};

  auto& left = layer.titles.left;
  left.show = true;
  left.reservedSize = kNightLeftReserved;
  left.interval = ChartAxisLabelAdapter::yAxisLabelInterval(maxY, minY);
  left.style = {"", 10, 400};
  left.label = [](double v, const AxisTitlePosition&) -> std::optional<ChartAxisLabel> {
    return ChartAxisLabel{ChartAxisLabelAdapter::formatY(std::nullopt, v), 0, true, 0};
  };
  auto& bottom = layer.titles.bottom;
  bottom.show = true;
  bottom.reservedSize = kNightBottomReserved;
  bottom.places = ChartAxisPlaces::localDays;
  bottom.interval = nightChartBottomLabelInterval(width(), maxX, minX);
  bottom.style = {"", 10, 400};
  bottom.label = [](double v, const AxisTitlePosition&) -> std::optional<ChartAxisLabel> {
    return ChartAxisLabel{localClockText(DateTime::fromMillisecondsSinceEpoch(std::llround(v))), -std::numbers::pi / 4,
                          false, 0};
  };
  layer.setLines(std::move(lines));
  ChartTouchAdapter::Callbacks callbacks;
  callbacks.onTouch = [this](const ChartPointerEvent&, const ChartTouchResponse& response) {
    if (response.firstSpotX && hooks_.onHover) hooks_.onHover(*response.firstSpotX, response.firstSpotY.value_or(0));
  };
  layer.touch = ChartTouchAdapter::lineTouchData(controller(), *layer.lines, ChartTouchInteractionMode::pointerHover,
                                                 std::move(callbacks));
  layer.touch.onEvent = [keep = layer.lines, inner = std::move(layer.touch.onEvent)](
                            const ChartPointerEvent& e, const ChartTouchResponse& r) { inner(e, r); };

  ChartTrackballOverlayConfig overlay;
  overlay.controller = &controller();
  overlay.minX = layer.minX;
  overlay.maxX = layer.maxX;
  overlay.leftInset = kNightLeftReserved;
  overlay.bottomInset = kNightBottomReserved;
  overlay.tooltipBuilder = [this] { return tooltip(); };
  stack()->overlay()->setConfig(std::move(overlay));

  PlotSpec spec;
  spec.layers.push_back(std::move(layer));
  spec.animate = true;
  stack()->canvas()->setSpec(std::move(spec));
}

SleepMultiTypeGraphBody::SleepMultiTypeGraphBody(std::vector<SleepSampleSeries> series, SleepChartHoverHooks hooks,
                                                 QWidget* parent)
    : QWidget(parent) {
  std::erase_if(series, [](const SleepSampleSeries& s) { return s.points.empty(); });
  if (!series.empty()) plot_ = new SleepMultiTypeBodyPlot(std::move(series), std::move(hooks), this);
  showChartOrEmptyText(this, plot_, {});
}

}  // namespace kestrun
