#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_canvas.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "core/graph/plot/chart_hover_controller.h"
#include "core/kernel/guarded_zone.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

PlotCanvas::PlotCanvas(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  renderer_.setColors(PlotRenderColors::fromTheme());
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
    renderer_.setColors(PlotRenderColors::fromTheme());
    invalidate();
  });
}

PlotCanvas::~PlotCanvas() {
  for (auto& c : hoverConnections_) disconnect(c);
}

void PlotCanvas::setSpec(PlotSpec spec) {
  const bool animate = spec.animate && isVisible() && samePlotShape(renderer_.spec(), spec) &&
                       !renderer_.spec().layers.empty();
  from_ = animate ? renderer_.spec() : PlotSpec{};
  target_ = std::move(spec);
  if (animation_) animation_->stop();
  if (animate) {
    if (!animation_) {
      animation_ = new QVariantAnimation(this);
      animation_->setDuration(150);
      animation_->setEasingCurve(QEasingCurve::Linear);
      animation_->setStartValue(0.0);
      animation_->setEndValue(1.0);
      connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        renderer_.setSpec(lerpPlotSpec(from_, target_, v.toDouble()));
        invalidate();
      });
    }
    animation_->start();
  } else {
    renderer_.setSpec(target_);
  }
  watchControllers();
  invalidate();
}

void PlotCanvas::watchControllers() {
  for (auto& c : hoverConnections_) disconnect(c);
  hoverConnections_.clear();
  for (const auto& layer : target_.layers)
    if (layer.hover)
      hoverConnections_.push_back(
          connect(layer.hover, &ChartHoverController::changed, this, [this] { update(); }));
}

void PlotCanvas::setDecimation(bool on) {
  renderer_.setDecimation(on);
  invalidate();
}

void PlotCanvas::invalidate() {
  cacheValid_ = false;
  update();
}

void PlotCanvas::ensureCache() {
  const qreal dpr = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * dpr).toSize();
  renderer_.setSize(QSizeF(size()));
  if (cacheValid_ && cache_.size() == pixels) return;
  cache_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
  cache_.setDevicePixelRatio(dpr);
  cache_.fill(Qt::transparent);
  QPainter p(&cache_);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  renderer_.paintStatic(p);
  cacheValid_ = true;
}

QImage PlotCanvas::renderToImage() {
  ensureCache();
  QImage image = cache_.copy();
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  renderer_.paintHighlights(p);
  return image;
}

void PlotCanvas::paintEvent(QPaintEvent*) {
  runGuarded([&] {
    ensureCache();
    QPainter p(this);
    p.drawImage(QPointF(0, 0), cache_);
    p.setRenderHint(QPainter::Antialiasing, true);
    renderer_.paintHighlights(p);
  });
}

void PlotCanvas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  renderer_.setSize(QSizeF(size()));
  cacheValid_ = false;
}

void PlotCanvas::dispatch(ChartPointerEventKind kind, std::optional<QPointF> position) {
  runGuarded([&] {
    renderer_.setSize(QSizeF(size()));
    const auto layer = renderer_.touchLayer();
    if (!layer) return;
    ChartPointerEvent event{kind, std::nullopt, std::nullopt};
    ChartTouchResponse response;
    if (position) {
      const QRectF plot = renderer_.plotRect();
      event.localX = position->x() - plot.left();
      event.localY = position->y() - plot.top();
      response = renderer_.hitTest(*layer, *position);
    }
    // A copy: the handler may replace the spec (and so the configuration) while it runs.
    const auto handler = renderer_.spec().layers[*layer].touch.onEvent;
    handler(event, response);
  });
}

void PlotCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) {
    const auto kind = dragging_ ? ChartPointerEventKind::dragUpdate : ChartPointerEventKind::dragStart;
    dragging_ = true;
    dispatch(kind, event->position());
  } else {
    dispatch(ChartPointerEventKind::move, event->position());
  }
}

void PlotCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  dragging_ = false;
  dispatch(ChartPointerEventKind::tapDown, event->position());
}

void PlotCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  const auto kind = dragging_ ? ChartPointerEventKind::dragEnd : ChartPointerEventKind::tapUp;
  dragging_ = false;
  dispatch(kind, event->position());
}

void PlotCanvas::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  dragging_ = false;
  dispatch(ChartPointerEventKind::exit, std::nullopt);
}

}  // namespace kestrun
