#include "ui/kestrun_ui_library/kestrun_widgets/graph/sleep/sleep_hypnogram_graph.h"

#include <QLabel>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "core/logging/kestrun_logger.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/chart_trackball_overlay.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_canvas.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_chart_stack.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

constexpr double kLeftReserved = 56;
constexpr double kBottomReserved = 34;

std::vector<double> epochMillis(const std::vector<SleepHypnogramDataPoint>& points) {
  std::vector<double> xs;
  xs.reserve(points.size());
  for (const auto& p : points) xs.push_back(static_cast<double>(p.time.millisecondsSinceEpoch()));
  return xs;
}

}  // namespace

SleepHypnogramGraphPlot::SleepHypnogramGraphPlot(std::vector<SleepHypnogramDataPoint> points,
                                                 SleepStageLabels labels, SleepChartHoverHooks hooks, QWidget* parent)
    : QWidget(parent),
      points_(std::move(points)),
      labels_(std::move(labels)),
      hooks_(std::move(hooks)),
      controller_(std::make_unique<ChartHoverController>(epochMillis(points_))),
      stack_(new PlotChartStack(this)) {
  setMinimumHeight(120);
  if (hooks_.onHoverControllerCreated) hooks_.onHoverControllerCreated(*controller_);
  ChartTrackballOverlayConfig overlay;
  overlay.controller = controller_.get();
  overlay.minX = -0.5;
  overlay.maxX = static_cast<double>(points_.size()) - 0.5;
  overlay.leftInset = kLeftReserved;
  overlay.bottomInset = kBottomReserved;
  // The cursor keeps instants; its line stands over the bar of the nearest minute.
  overlay.toPlotX = [this](double x) {
    const auto i = controller_->nearestSpotIndex(x);
    return i ? static_cast<double>(*i) : x;
  };
  overlay.tooltipBuilder = [this] { return tooltip(); };
  stack_->overlay()->setConfig(std::move(overlay));
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &SleepHypnogramGraphPlot::rebuild);
  rebuild();
}

SleepHypnogramGraphPlot::~SleepHypnogramGraphPlot() {
  if (hooks_.onDisposed) {
    try {
      hooks_.onDisposed();
    } catch (const std::exception& e) {
      LogManager::logger().error("Hypnogram disposal hook failed", std::string(e.what()));
    }
  }
}

std::optional<ChartTooltipData> SleepHypnogramGraphPlot::tooltip() const {
  const auto x = controller_->highlightX();
  if (!x) return std::nullopt;
  const auto i = controller_->nearestSpotIndex(*x);
  if (!i || *i >= points_.size()) return std::nullopt;
  const auto& point = points_[*i];
  ChartTooltipData data;
  data.title = localClockText(point.time);
  data.entries.push_back({"Stage", sleepStageRowLabel(point.stage, labels_), sleepStageColor(point.stage)});
  return data;
}

void SleepHypnogramGraphPlot::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  stack_->setGeometry(rect());
  rebuild();
}

void SleepHypnogramGraphPlot::rebuild() {
  const auto& theme = appTheme();
  const size_t n = points_.size();
  const int stride = hypnogramBottomLabelStride(width(), n);

  PlotLayer layer;
  layer.kind = ChartBundleKind::bar;
  layer.minY = -0.5;
  layer.maxY = 3.5;
  layer.minX = -0.5;
  layer.maxX = static_cast<double>(n) - 0.5;
  for (size_t i = 0; i < n; ++i) {
    const double row = sleepStageRow(points_[i].stage);
    BarRod rod{row - 0.4, row + 0.4, sleepStageColor(points_[i].stage), 3, {}, {3, 3, 3, 3}};
    layer.groups.push_back(BarGroup{static_cast<int64_t>(i), {rod}, 2, {}});
  }
  layer.grid.horizontal = true;
  layer.grid.vertical = true;
  layer.grid.color = withAlpha(theme.dividerColor, 0.35);
  layer.grid.dash = DashPattern{4, 4};
  layer.grid.horizontalInterval = 1;
  layer.grid.verticalInterval = stride;

  auto& left = layer.titles.left;
  left.show = true;
  left.reservedSize = kLeftReserved;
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
  bottom.reservedSize = kBottomReserved;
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
  touch.touchesBarBackground = false;
  touch.onEvent = [this](const ChartPointerEvent& event, const ChartTouchResponse& response) {
    switch (event.kind) {
      case ChartPointerEventKind::exit:
      case ChartPointerEventKind::tapUp:
      case ChartPointerEventKind::dragEnd: controller_->hide(); return;
      default: break;
    }
    if (!response.touchedGroupIndex || *response.touchedGroupIndex >= points_.size()) return;
    const auto& point = points_[*response.touchedGroupIndex];
    const auto time = static_cast<double>(point.time.millisecondsSinceEpoch());
    controller_->showAtX(time);
    if (hooks_.onHover) hooks_.onHover(time, sleepStageRow(point.stage));
  };
  layer.touch = std::move(touch);

  PlotSpec spec;
  spec.layers.push_back(std::move(layer));
  spec.animate = true;
  stack_->canvas()->setSpec(std::move(spec));
}

SleepHypnogramGraphView::SleepHypnogramGraphView(std::vector<SleepHypnogramDataPoint> points, SleepStageLabels labels,
                                                 QString emptyText, SleepChartHoverHooks hooks, QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (points.empty()) {
    auto* label = new QLabel(emptyText, this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return;
  }
  plot_ = new SleepHypnogramGraphPlot(std::move(points), std::move(labels), std::move(hooks), this);
  layout->addWidget(plot_);
}

}  // namespace kestrun
