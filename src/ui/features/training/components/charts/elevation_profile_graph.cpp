#include "ui/features/training/components/charts/elevation_profile_graph.h"

#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/chart_sync/chart_hover_bus.h"
#include "core/features/training/providers/training_charts_sync_service.h"
#include "core/graph/plot/chart_hover_controller.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/chart_pill_value_label.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_canvas.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

// Every altitude sample of every lap, in time order.
std::vector<PlotPoint> altitudeProfile(const TrainingSession& session) {
  std::vector<PlotPoint> points;
  for (const auto& segment : session.sessions)
    for (const auto& lap : segment.laps)
      for (const auto& [time, altitude] : lap.altitudeSamples)
        points.push_back({static_cast<double>(time.microsecondsSinceEpoch()) / 1000.0, altitude});
  std::stable_sort(points.begin(), points.end(), [](const PlotPoint& a, const PlotPoint& b) { return a.x < b.x; });
  return points;
}

}  // namespace

ElevationProfileGraphPlot::ElevationProfileGraphPlot(TrainingSession session, int height,
                                                     SessionHoverCallback onCurrentTimeChanged,
                                                     TrainingChartsSyncService* syncService, std::string syncChartId,
                                                     QWidget* parent)
    : QWidget(parent),
      session_(std::move(session)),
      onCurrentTimeChanged_(std::move(onCurrentTimeChanged)),
      sync_(syncService),
      syncChartId_(std::move(syncChartId)),
      hoverController_(std::make_unique<ChartHoverController>()),
      canvas_(new PlotCanvas(this)) {
  setObjectName(QStringLiteral("elevationProfileGraph"));
  setFixedHeight(height);
  connect(hoverController_.get(), &ChartHoverController::changed, this, &ElevationProfileGraphPlot::handleHoverChanged);
  if (sync_) sync_->addChartHoverController(syncChartId_, *hoverController_);
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &ElevationProfileGraphPlot::rebuild);
  rebuild();
}

ElevationProfileGraphPlot::~ElevationProfileGraphPlot() {
  if (auto bus = ServiceContainer::instance().tryFind<ChartHoverBus>()) bus->unsubscribe(syncChartId_);
  disconnect(hoverController_.get(), nullptr, this, nullptr);
  delete pill_;
  delete canvas_;  // before the cursor it reads
}

void ElevationProfileGraphPlot::setSession(TrainingSession session) {
  session_ = std::move(session);
  rebuild();
}

void ElevationProfileGraphPlot::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  canvas_->setGeometry(rect());
}

void ElevationProfileGraphPlot::rebuild() {
  points_ = altitudeProfile(session_);
  canvas_->setVisible(!points_.empty());
  if (points_.empty()) {
    canvas_->setSpec({});
    return;
  }
  std::vector<double> xs;
  xs.reserve(points_.size());
  double lo = INFINITY, hi = -INFINITY;
  for (const auto& p : points_) {
    xs.push_back(p.x);
    lo = std::min(lo, p.y);
    hi = std::max(hi, p.y);
  }
  hoverController_->updateXValues(std::move(xs));
  const double pad = (hi - lo) * 0.1;
  minY_ = lo - pad;
  maxY_ = hi + pad;
  minX_ = points_.front().x;
  maxX_ = points_.back().x;

  ChartLineSeries line;
  line.points = points_;
  line.color = 0xFF2196F3u;
  line.width = 0;
  line.curved = true;
  line.preventCurveOverShooting = true;
  line.areaBelowColor = withAlpha(0xFF2196F3u, appTheme().isDark() ? 0.2 : 0.15);
  line.markXOrder();
  lines_ = {line};
  PlotLayer layer;
  layer.setLines(lines_);
  layer.minX = minX_;
  layer.maxX = maxX_;
  // A flat profile still gets an axis to stand on.
  layer.minY = maxY_ > minY_ ? minY_ : minY_ - 1;
  layer.maxY = maxY_ > minY_ ? maxY_ : maxY_ + 1;
  layer.hover = hoverController_.get();
  ChartTouchAdapter::Callbacks callbacks;
  callbacks.onTouch = [this](const ChartPointerEvent& event, const ChartTouchResponse& response) {
    if (event.kind == ChartPointerEventKind::exit) return;
    if (!response.firstSpotX) {
      clearHover();
      return;
    }
    touching_ = true;
    const PlotPoint spot{*response.firstSpotX, response.firstSpotY.value_or(0)};
    showPill(pixelForSpot(QSizeF(size()), spot), spot.y);
    if (sync_) {
      if (!ServiceContainer::instance().tryFind<ChartHoverBus>() ||
          ServiceContainer::instance().find<ChartHoverBus>()->activeChartId() != syncChartId_)
        sync_->handleChartTouchDown(syncChartId_);
      sync_->handleChartHover(syncChartId_, spot.x, spot.y);
    }
    if (onCurrentTimeChanged_)
      onCurrentTimeChanged_(SessionChartLogic::instantAt(spot.x, session_.startTime));
    touching_ = false;
  };
  callbacks.onTouchUp = [this] { clearHover(); };
  layer.touch = ChartTouchAdapter::lineTouchData(*hoverController_, lines_, ChartTouchInteractionMode::pointerHover,
                                                 std::move(callbacks));
  PlotSpec spec;
  spec.animate = true;
  spec.layers.push_back(std::move(layer));
  canvas_->setSpec(std::move(spec));
}

std::optional<PlotPoint> ElevationProfileGraphPlot::nearestSpot(double x) const {
  std::optional<PlotPoint> best;
  double bestDistance = 0;
  for (const auto& p : points_) {
    const double d = std::fabs(p.x - x);
    if (!best || d < bestDistance) {
      best = p;
      bestDistance = d;
    }
  }
  return best;
}

std::optional<QPointF> ElevationProfileGraphPlot::pixelForSpot(QSizeF size, const PlotPoint& spot) const {
  const double dx = maxX_ - minX_, dy = maxY_ - minY_;
  if (!(dx > 0) || !(dy > 0)) return std::nullopt;
  const double fx = std::clamp((spot.x - minX_) / dx, 0.0, 1.0);
  const double fy = std::clamp((spot.y - minY_) / dy, 0.0, 1.0);
  return QPointF(fx * size.width(), size.height() - fy * size.height());
}

void ElevationProfileGraphPlot::handleHoverChanged() {
  try {
    if (touching_) return;
    const auto x = hoverController_->highlightX();
    if (!x) {
      // The cursor that the label followed went away (the other chart was left): the label goes too.
      if (hoverPixel_ || hoverAltitude_) {
        hoverPixel_.reset();
        hoverAltitude_.reset();
        if (pill_) pill_->hide();
      }
      return;
    }
    if (points_.empty() || size().isEmpty()) return;
    if (auto bus = ServiceContainer::instance().tryFind<ChartHoverBus>(); bus && bus->activeChartId() == syncChartId_)
      return;
    if (hoverController_->isClamped()) {
      hoverPixel_.reset();
      hoverAltitude_.reset();
      if (pill_) pill_->hide();
      return;
    }
    if (const auto spot = nearestSpot(*x)) showPill(pixelForSpot(QSizeF(size()), *spot), spot->y);
  } catch (const std::exception& e) {
    LogManager::logger().error("The elevation profile could not follow the cursor", std::string(e.what()));
  }
}

void ElevationProfileGraphPlot::showPill(std::optional<QPointF> pixel, double altitude) {
  hoverPixel_ = pixel;
  hoverAltitude_ = altitude;
  if (!pixel) {
    if (pill_) pill_->hide();
    return;
  }
  // The pill is not clipped to the chart: it lives on the widget the profile lies over when there is one.
  QWidget* host = parentWidget() && parentWidget()->parentWidget() ? parentWidget()->parentWidget() : this;
  if (!pill_ || pill_->parentWidget() != host) {
    delete pill_;
    pill_ = new ChartPillValueLabel(QString(), host);
  }
  pill_->setText(QStringLiteral("Alt ") + QString::number(std::llround(altitude)) + QStringLiteral(" m"));
  pill_->adjustSize();
  const QPoint corner = (*pixel - QPointF(25, 25)).toPoint();
  pill_->move(host == this ? corner : mapTo(host, corner));
  pill_->show();
  pill_->raise();
}

std::optional<QString> ElevationProfileGraphPlot::pillText() const {
  if (!hoverPixel_ || !hoverAltitude_ || !pill_ || pill_->isHidden()) return std::nullopt;
  return pill_->text();
}

void ElevationProfileGraphPlot::clearHover() {
  if (!hoverPixel_ && !hoverAltitude_) return;
  hoverPixel_.reset();
  hoverAltitude_.reset();
  if (pill_) pill_->hide();
  if (onCurrentTimeChanged_) onCurrentTimeChanged_(std::nullopt);
}

void ElevationProfileGraphPlot::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (sync_) sync_->handleChartTouchDown(syncChartId_);
}

void ElevationProfileGraphPlot::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  clearHover();  // first: the bus hides this cursor too, which would take the label without a word
  if (sync_) sync_->handleChartTouchUp(syncChartId_);
}

ElevationProfileGraph::ElevationProfileGraph(TrainingSession session, int height,
                                             SessionHoverCallback onCurrentTimeChanged,
                                             TrainingChartsSyncService* syncService, std::string syncChartId,
                                             QWidget* parent)
    : QWidget(parent) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  plot_ = new ElevationProfileGraphPlot(std::move(session), height, std::move(onCurrentTimeChanged), syncService,
                                        std::move(syncChartId));
  l->addWidget(plot_);
  setFixedHeight(height);
}

}  // namespace kestrun
