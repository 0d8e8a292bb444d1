#include "ui/kestrun_ui_library/kestrun_widgets/graph/activity/activity_class_graph.h"

#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "core/graph/sleep/sleep_chart_data.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/chart_trackball_overlay.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_canvas.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_chart_stack.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

constexpr double kActivityLeftReserved = 56;
constexpr double kActivityBottomReserved = 28;

std::vector<double> minuteMillis(const std::vector<ActivityClassDataPoint>& points) {
  std::vector<double> xs;
  xs.reserve(points.size());
  for (const auto& p : points) xs.push_back(static_cast<double>(p.time.millisecondsSinceEpoch()));
  return xs;
}

}  // namespace

ActivityClassGraphPlot::ActivityClassGraphPlot(std::vector<ActivityClassDataPoint> points, DateTime start,
                                               QWidget* parent)
    : QWidget(parent),
      points_(std::move(points)),
      start_(start),
      controller_(std::make_unique<ChartHoverController>(minuteMillis(points_))),
      stack_(new PlotChartStack(this)) {
  setMinimumHeight(120);
  ChartTrackballOverlayConfig overlay;
  overlay.controller = controller_.get();
  overlay.minX = -0.5;
  overlay.maxX = static_cast<double>(points_.size()) - 0.5;
  overlay.leftInset = kActivityLeftReserved;
  overlay.bottomInset = kActivityBottomReserved;
  overlay.toPlotX = [this](double x) {
    const auto i = controller_->nearestSpotIndex(x);
    return i ? static_cast<double>(*i) : x;
  };
  overlay.tooltipBuilder = [this] { return tooltip(); };
  stack_->overlay()->setConfig(std::move(overlay));
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &ActivityClassGraphPlot::rebuild);
  rebuild();
}

ActivityClassGraphPlot::~ActivityClassGraphPlot() = default;

std::optional<ChartTooltipData> ActivityClassGraphPlot::tooltip() const {
  const auto x = controller_->highlightX();
  if (!x) return std::nullopt;
  const auto i = controller_->nearestSpotIndex(*x);
  if (!i || *i >= points_.size()) return std::nullopt;
  const auto& point = points_[*i];
  const Argb color = activityClassColor(point.activityClass);
  ChartTooltipData data;
  data.title = localClockText(point.time, true);
  data.entries.push_back({"Activity", activityClassLabel(point.activityClass), color});
  data.entries.push_back({"Elapsed", formatActivityClassDuration(start_, point.time), color});
  return data;
}

void ActivityClassGraphPlot::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  stack_->setGeometry(rect());
  rebuild();
}

void ActivityClassGraphPlot::rebuild() {
  const size_t n = points_.size();
  PlotLayer layer;
  layer.kind = ChartBundleKind::bar;
  // Rows 0 … 5 whole: bars reach half a row beyond their class.
  layer.minY = -0.5;
  layer.maxY = 5.5;
  layer.minX = -0.5;
  layer.maxX = static_cast<double>(n) - 0.5;
  for (size_t i = 0; i < n; ++i) {
    const double row = points_[i].activityClass;
    BarRod rod{row - 0.4, row + 0.4, activityClassColor(points_[i].activityClass), 3, {}, {3, 3, 3, 3}};
    layer.groups.push_back(BarGroup{static_cast<int64_t>(i), {rod}, 2, {}});
  }
  layer.grid.horizontal = true;
  layer.grid.color = withAlpha(appTheme().dividerColor, 0.35);
  layer.grid.dash = DashPattern{4, 4};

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
  bottom.interval = activityClassBottomInterval(n);
  bottom.style = {"", 10, 400};
  bottom.label = [points = points_, interval = bottom.interval.value_or(1)](
                     double v, const AxisTitlePosition&) -> std::optional<ChartAxisLabel> {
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
      controller_->hide();
      return;
    }
    if (!response.touchedGroupIndex || *response.touchedGroupIndex >= points_.size()) return;
    controller_->showAtX(static_cast<double>(points_[*response.touchedGroupIndex].time.millisecondsSinceEpoch()));
  };
  layer.touch = std::move(touch);

  PlotSpec spec;
  spec.layers.push_back(std::move(layer));
  spec.animate = true;
  stack_->canvas()->setSpec(std::move(spec));
}

ActivityClassGraphView::ActivityClassGraphView(std::vector<ActivityClassDataPoint> points, QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (points.empty()) {
    auto* label = new QLabel(QStringLiteral("No activity class data available"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return;
  }
  const DateTime start = points.front().time;
  plot_ = new ActivityClassGraphPlot(std::move(points), start, this);
  layout->addWidget(plot_);
}

}  // namespace kestrun
