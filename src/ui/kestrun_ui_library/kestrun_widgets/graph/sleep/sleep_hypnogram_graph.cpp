#include "ui/kestrun_ui_library/kestrun_widgets/graph/sleep/sleep_hypnogram_graph.h"

#include <cmath>
#include <numbers>

#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_canvas.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_chart_stack.h"

namespace kestrun {
namespace {

constexpr double kHypnogramLeftReserved = 56;
constexpr double kHypnogramBottomReserved = 34;
}  // namespace

SleepHypnogramGraphPlot::SleepHypnogramGraphPlot(std::vector<SleepHypnogramDataPoint> points,
                                                 SleepStageLabels labels, SleepChartHoverHooks hooks, QWidget* parent)
    : CursorChart(epochMillisOf(points), hooks.onDisposed, parent),
      points_(std::move(points)),
      labels_(std::move(labels)),
      hooks_(std::move(hooks)) {
  if (hooks_.onHoverControllerCreated) hooks_.onHoverControllerCreated(controller());
  useMinuteSlotCursor(points_.size(), kHypnogramLeftReserved, kHypnogramBottomReserved);
  startRebuilding();
}

std::optional<ChartTooltipData> SleepHypnogramGraphPlot::tooltip() const {
  const auto x = controller().highlightX();
  if (!x) return std::nullopt;
  const auto i = controller().nearestSpotIndex(*x);
  if (!i || *i >= points_.size()) return std::nullopt;
  const auto& point = points_[*i];
  ChartTooltipData data;
  data.title = localClockText(point.time);
  data.entries.push_back({"Stage", sleepStageRowLabel(point.stage, labels_), sleepStageColor(point.stage)});
  return data;
}

void SleepHypnogramGraphPlot::rebuild() {
  const int stride = hypnogramBottomLabelStride(width(), points_.size());
  std::vector<std::pair<double, Argb>> rows;
  rows.reserve(points_.size());
  for (const auto& p : points_) rows.emplace_back(sleepStageRow(p.stage), sleepStageColor(p.stage));
  PlotLayer layer = minuteBarLayer(rows, -0.5, 3.5);
  layer.grid.vertical = true;
  layer.grid.verticalInterval = stride;

  auto& left = layer.titles.left;
  left.show = true;
  left.reservedSize = kHypnogramLeftReserved;
  left.interval = 1;
  left.style = {"", 11, 400};
  left.label = [labels = labels_](double v, const AxisTitlePosition&) -> std::optional<ChartAxisLabel> {
    const double row = std::round(v);
    if (std::fabs(v - row) > 0.01) return std::nullopt;
    const auto stage = sleepStageOfRow(static_cast<int>(row));
    if (!stage) return std::nullopt;
    return ChartAxisLabel{sleepStageRowLabel(*stage, labels), 0, false, 0};
  };
  auto& bottom = layer.titles.bottom;
  bottom.show = true;
  bottom.reservedSize = kHypnogramBottomReserved;
  bottom.interval = stride;
  bottom.style = {"", 10, 400};
  bottom.label = [points = points_, stride](double v, const AxisTitlePosition&) -> std::optional<ChartAxisLabel> {
    const auto i = static_cast<int64_t>(std::llround(v));
    if (i < 0 || i >= static_cast<int64_t>(points.size()) || i % stride != 0) return std::nullopt;
    return ChartAxisLabel{localClockText(points[static_cast<size_t>(i)].time), -std::numbers::pi / 4, false, 0};
  };

  ChartTouchConfig touch;
  touch.touchSpotThreshold = 4;
  touch.distanceAlongXOnly = false;
  touch.onEvent = [this](const ChartPointerEvent& event, const ChartTouchResponse& response) {
    switch (event.kind) {
      case ChartPointerEventKind::exit:
      case ChartPointerEventKind::tapUp:
      case ChartPointerEventKind::dragEnd: controller().hide(); return;
      default: break;
    }
    if (!response.touchedGroupIndex || *response.touchedGroupIndex >= points_.size()) return;
    const auto& point = points_[*response.touchedGroupIndex];
    const auto time = static_cast<double>(point.time.millisecondsSinceEpoch());
    controller().showAtX(time);
    if (hooks_.onHover) hooks_.onHover(time, sleepStageRow(point.stage));
  };
  layer.touch = std::move(touch);

  PlotSpec spec;
  spec.layers.push_back(std::move(layer));
  spec.animate = true;
  stack()->canvas()->setSpec(std::move(spec));
}

SleepHypnogramGraphView::SleepHypnogramGraphView(std::vector<SleepHypnogramDataPoint> points, SleepStageLabels labels,
                                                 QString emptyText, SleepChartHoverHooks hooks, QWidget* parent)
    : QWidget(parent) {
  if (!points.empty()) plot_ = new SleepHypnogramGraphPlot(std::move(points), std::move(labels), std::move(hooks), this);
  showChartOrEmptyText(this, plot_, emptyText);
}

}  // namespace kestrun
