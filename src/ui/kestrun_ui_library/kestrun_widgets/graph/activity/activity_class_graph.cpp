#include "ui/kestrun_ui_library/kestrun_widgets/graph/activity/activity_class_graph.h"

#include <cmath>

#include "core/graph/sleep/sleep_chart_data.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_canvas.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_chart_stack.h"

namespace kestrun {
namespace {

constexpr double kActivityLeftReserved = 56;
constexpr double kActivityBottomReserved = 28;
}  // namespace

ActivityClassGraphPlot::ActivityClassGraphPlot(std::vector<ActivityClassDataPoint> points, DateTime start,
                                               QWidget* parent)
    : CursorChart(epochMillisOf(points), {}, parent), points_(std::move(points)), start_(start) {
  useMinuteSlotCursor(points_.size(), kActivityLeftReserved, kActivityBottomReserved);
  startRebuilding();
}

std::optional<ChartTooltipData> ActivityClassGraphPlot::tooltip() const {
  const auto x = controller().highlightX();
  if (!x) return std::nullopt;
  const auto i = controller().nearestSpotIndex(*x);
  if (!i || *i >= points_.size()) return std::nullopt;
  const auto& point = points_[*i];
  const Argb color = activityClassColor(point.activityClass);
  ChartTooltipData data;
  data.title = localClockText(point.time, true);
  data.entries.push_back({"Activity", activityClassLabel(point.activityClass), color});
  data.entries.push_back({"Elapsed", formatActivityClassDuration(start_, point.time), color});
  return data;
}

void ActivityClassGraphPlot::rebuild() {
  std::vector<std::pair<double, Argb>> rows;
  rows.reserve(points_.size());
  for (const auto& p : points_) rows.emplace_back(p.activityClass, activityClassColor(p.activityClass));
  // Rows 0 … 5 whole: bars reach 0.4 of a row beyond their class.
  PlotLayer layer = minuteBarLayer(rows, -0.5, 5.5);

  auto& left = layer.titles.left;
  left.show = true;
  left.reservedSize = kActivityLeftReserved;
  left.style = {"", 11, 400};
  left.label = [](double v, const AxisTitlePosition&) -> std::optional<ChartAxisLabel> {
    return ChartAxisLabel{activityClassLabel(static_cast<int>(std::lround(v))), 0, false, 0};
  };
  auto& bottom = layer.titles.bottom;
  bottom.show = true;
  bottom.reservedSize = kActivityBottomReserved;
  bottom.interval = activityClassBottomInterval(points_.size());
  bottom.style = {"", 10, 400};
  bottom.label = [points = points_, interval = *bottom.interval](double v,
                                                                  const AxisTitlePosition&) -> std::optional<ChartAxisLabel> {
    const auto i = std::llround(v);
    if (i < 0 || i >= static_cast<long long>(points.size())) return std::nullopt;
    // Every bar is asked; the minutes nearest to the multiples of the interval are labelled.
    if (std::llround(std::round(static_cast<double>(i) / interval) * interval) != i) return std::nullopt;
    return ChartAxisLabel{localClockText(points[static_cast<size_t>(i)].time), 0, false, 0};
  };

  ChartTouchConfig touch;
  touch.touchSpotThreshold = 4;
  touch.distanceAlongXOnly = false;
  touch.onEvent = [this](const ChartPointerEvent& event, const ChartTouchResponse& response) {
    // Leaving the chart hides the cursor, as on the hypnogram; other events move it only onto a bar.
    if (event.kind == ChartPointerEventKind::exit) {
      controller().hide();
      return;
    }
    if (!response.touchedGroupIndex || *response.touchedGroupIndex >= points_.size()) return;
    controller().showAtX(static_cast<double>(points_[*response.touchedGroupIndex].time.millisecondsSinceEpoch()));
  };
  layer.touch = std::move(touch);

  PlotSpec spec;
  spec.layers.push_back(std::move(layer));
  spec.animate = true;
  stack()->canvas()->setSpec(std::move(spec));
}

ActivityClassGraphView::ActivityClassGraphView(std::vector<ActivityClassDataPoint> points, QWidget* parent)
    : QWidget(parent) {
  if (!points.empty()) {
    const DateTime start = points.front().time;
    plot_ = new ActivityClassGraphPlot(std::move(points), start, this);
  }
  showChartOrEmptyText(this, plot_, QStringLiteral("No activity class data available"));
}

}  // namespace kestrun
