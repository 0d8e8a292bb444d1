#include "ui/kestrun_ui_library/slippy_map/slippy_map_widget.h"

#include <QDesktopServices>
#include <QEasingCurve>
#include <QGestureEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "core/slippy_map/tile_server_settings.h"
#include "ui/kestrun_ui_library/slippy_map/tile_provider.h"

namespace kestrun {
namespace {

constexpr double kDragThreshold = 4;
constexpr int kLongPressMs = 500;
constexpr double kFlingMinSpeed = 300;  // pixels per second

std::string darkKey(const std::string& key) { return key + "#dark"; }

}  // namespace

SlippyMapWidget::SlippyMapWidget(std::shared_ptr<TileProvider> tiles, SlippyMapOptions options, QWidget* parent)
    : QWidget(parent), tiles_(std::move(tiles)), options_(options) {
  camera_.zoom = std::clamp(camera_.zoom, options_.minZoom, options_.maxZoom);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_AcceptTouchEvents);
  setFocusPolicy(Qt::ClickFocus);
  grabGesture(Qt::PinchGesture);
  attributionText_ = QStringLiteral("OpenStreetMap contributors");
  attributionUrl_ = QString::fromStdString(map::TileServerSettings::current().attributionUrl);

  longPress_ = new QTimer(this);
  longPress_->setSingleShot(true);
  longPress_->setInterval(kLongPressMs);
  connect(longPress_, &QTimer::timeout, this, [this] {
    if (!pressed_ || dragging_) return;
    longPressFired_ = true;
    emit longPressed(geoAt(pressPos_), pressPos_, mapToGlobal(pressPos_.toPoint()));
  });

  fling_ = new QVariantAnimation(this);
  fling_->setEasingCurve(QEasingCurve::OutCubic);
  connect(fling_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    const QPointF offset = value.toPointF();
    const QPointF delta = offset - flingLast_;
    flingLast_ = offset;
    const map::MapViewport v = viewport();
    camera_.center = v.toGeo(width() / 2.0 - delta.x(), height() / 2.0 - delta.y());
    setCameraInternal(camera_);
  });
}

SlippyMapWidget::~SlippyMapWidget() {
  *alive_ = false;
  if (tiles_)
    for (const auto& tile : pending_) tiles_->cancel(tile);
}

map::MapViewport SlippyMapWidget::viewport() const { return map::MapViewport(camera_, width(), height()); }

void SlippyMapWidget::setCameraInternal(map::MapCamera camera) {
  camera.zoom = std::clamp(camera.zoom, options_.minZoom, options_.maxZoom);
  camera.center.latitude = std::clamp(camera.center.latitude, -map::kMaxLatitude, map::kMaxLatitude);
  if (camera.center.longitude > 180 || camera.center.longitude < -180)
    camera.center.longitude = std::remainder(camera.center.longitude, 360.0);
  camera_ = camera;
  scheduleTileUpdate();
  update();
  emit cameraChanged();
}

void SlippyMapWidget::moveCamera(const GeoPoint& center, double zoom) {
  stopFling();
  setCameraInternal({center, zoom, camera_.rotationDegrees});
}

void SlippyMapWidget::setRotation(double degrees) {
  if (!options_.rotation) return;
  map::MapCamera c = camera_;
  c.rotationDegrees = std::remainder(degrees, 360.0);
  setCameraInternal(c);
}

void SlippyMapWidget::zoomBy(double delta) { moveCamera(camera_.center, camera_.zoom + delta); }

void SlippyMapWidget::fitBounds(const map::LatLngBounds& bounds, double padding) {
  map::MapCamera c = map::fitBounds(bounds, width(), height(), padding, options_.minZoom, options_.maxZoom);
  c.rotationDegrees = camera_.rotationDegrees;
  moveCamera(c.center, c.zoom);
}

void SlippyMapWidget::callAfterNextFrame(std::function<void()> callback) {
  afterFrame_.push_back(std::move(callback));
  if (!isVisible()) {
    // Nothing will paint: run it from the event loop instead.
    std::weak_ptr<bool> alive = alive_;
    QTimer::singleShot(0, this, [this, alive] {
      if (alive.expired() || afterFrame_.empty()) return;
      auto callbacks = std::move(afterFrame_);
      afterFrame_.clear();
      for (auto& cb : callbacks) cb();
    });
  } else {
    update();
    // Should no frame come (a map covered by others), the callbacks still run.
    std::weak_ptr<bool> alive = alive_;
    QTimer::singleShot(50, this, [this, alive] {
      if (alive.expired() || afterFrame_.empty()) return;
      auto callbacks = std::move(afterFrame_);
      afterFrame_.clear();
      for (auto& cb : callbacks) cb();
    });
  }
}

void SlippyMapWidget::setDarkTileFilter(bool dark) {
  if (dark_ == dark) return;
  dark_ = dark;
  update();
}

void SlippyMapWidget::setPolylines(std::vector<MapPolyline> polylines) {
  polylines_ = std::move(polylines);
  lineLayer_ = QImage();
  rebuildHitIndex();
  update();
}

void SlippyMapWidget::setMarkers(std::vector<MapMarker> markers) {
  markers_ = std::move(markers);
  update();
}

void SlippyMapWidget::setAttribution(MapAttributionStyle style, QString text, QString url) {
  attributionStyle_ = style;
  attributionText_ = std::move(text);
  attributionUrl_ = std::move(url);
  update();
}

void SlippyMapWidget::rebuildHitIndex() {
  hitIndex_.clear();
  for (const auto& line : polylines_)
    if (line.hitValue && line.geometry) hitIndex_.add(line.geometry, *line.hitValue);
}

std::vector<int64_t> SlippyMapWidget::hitValuesAt(const QPointF& position) const {
  const map::MapViewport v = viewport();
  const map::WorldPoint w = v.screenToWorld(position.x(), position.y());
  std::vector<int64_t> values;
  for (const auto& hit : hitIndex_.hitTest(w.x, w.y, kHitTolerancePixels / v.scale())) values.push_back(hit.value);
  // Markers, topmost first.
  for (auto it = markers_.rbegin(); it != markers_.rend(); ++it) {
    if (!it->hitValue) continue;
    double sx, sy;
    v.toScreen(it->position, sx, sy);
    const double r = std::max(it->size.width(), it->size.height()) / 2;
    if (std::hypot(sx - position.x(), sy - position.y()) <= r &&
        std::find(values.begin(), values.end(), *it->hitValue) == values.end())
      values.push_back(*it->hitValue);
  }
  return values;
}

GeoPoint SlippyMapWidget::geoAt(const QPointF& position) const { return viewport().toGeo(position.x(), position.y()); }

QPointF SlippyMapWidget::screenPosition(const GeoPoint& point) const {
  double sx, sy;
  viewport().toScreen(point, sx, sy);
  return {sx, sy};
}

// ---- tiles ----

void SlippyMapWidget::scheduleTileUpdate() {
  if (tileUpdateScheduled_) return;
  tileUpdateScheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    tileUpdateScheduled_ = false;
    updateTiles();
  });
}

std::optional<QImage> SlippyMapWidget::cachedTile(const map::TileId& tile) const {
  if (!tiles_) return std::nullopt;
  const std::string key = tiles_->cacheKey(tile);
  auto& cache = TileCache::instance();
  if (!dark_) return cache.find(key);
  if (auto dark = cache.find(darkKey(key))) return dark;
  auto light = cache.find(key);
  if (!light) return std::nullopt;
  QImage filtered = applyDarkTileFilter(*light);
  cache.insert(darkKey(key), filtered);
  return filtered;
}

void SlippyMapWidget::updateTiles() {
  if (!tiles_ || width() <= 0 || height() <= 0) return;
  const int z = map::tileZoomFor(camera_.zoom, options_.minNativeZoom, options_.maxNativeZoom);
  const auto covering = map::coveringTiles(viewport(), z);
  std::set<map::TileId> wanted;
  for (const auto& t : covering) wanted.insert(t.id);
  // Out of view: aborted (or left to finish), and a failure is forgotten so that it is retried later.
  for (auto it = failed_.begin(); it != failed_.end();) it = wanted.count(*it) ? std::next(it) : failed_.erase(it);
  if (options_.abortOffscreenTileRequests) {
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (wanted.count(*it)) {
        ++it;
        continue;
      }
      tiles_->cancel(*it);
      it = pending_.erase(it);
    }
  }
  wanted_ = wanted;
  for (const auto& t : covering)
    if (!pending_.count(t.id) && !failed_.count(t.id) && !TileCache::instance().find(tiles_->cacheKey(t.id)))
      requestTile(t.id);
}

void SlippyMapWidget::requestTile(const map::TileId& tile) {
  pending_.insert(tile);
  std::weak_ptr<bool> alive = alive_;
  tiles_->request(tile, [this, alive, tile](std::optional<QImage> image) {
    if (alive.expired()) return;
    pending_.erase(tile);
    if (image) {
      TileCache::instance().insert(tiles_->cacheKey(tile), std::move(*image));
      failed_.erase(tile);
    } else if (wanted_.count(tile)) {
      failed_.insert(tile);  // the background stays; tried again once back in view
    }
    update();
    emit tileSettled(tile.z, tile.x, tile.y, image.has_value());
  });
}

// ---- painting ----

void SlippyMapWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), options_.background);
  const map::MapViewport v = viewport();
  paintTiles(p, v);
  p.setRenderHint(QPainter::Antialiasing);
  // The lines are the costly part of a frame: kept as a layer while neither they nor the camera change
  // (hover points, markers and cards repaint often).
  const qreal dpr = devicePixelRatioF();
  if (lineLayer_.isNull() || lineLayerCamera_ != camera_ || lineLayer_.size() != size() * dpr) {
    lineLayer_ = QImage(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    lineLayer_.setDevicePixelRatio(dpr);
    lineLayer_.fill(Qt::transparent);
    QPainter lp(&lineLayer_);
    lp.setRenderHint(QPainter::Antialiasing);
    paintPolylines(lp, v);
    lineLayerCamera_ = camera_;
  }
  p.drawImage(QPointF(0, 0), lineLayer_);
  paintMarkers(p, v);
  paintAttribution(p);
  p.end();
  if (!afterFrame_.empty()) {
    std::weak_ptr<bool> alive = alive_;
    QTimer::singleShot(0, this, [this, alive] {
      if (alive.expired()) return;
      auto callbacks = std::move(afterFrame_);
      afterFrame_.clear();
      for (auto& cb : callbacks) cb();
    });
  }
}

void SlippyMapWidget::paintTiles(QPainter& p, const map::MapViewport& v) {
  if (!tiles_) return;
  const int z = map::tileZoomFor(camera_.zoom, options_.minNativeZoom, options_.maxNativeZoom);
  const double tileWorld = map::kTileSize / std::exp2(z);
  const double tilePixels = tileWorld * v.scale();
  const map::WorldPoint center = map::projectToWorld(camera_.center);
  p.save();
  p.translate(width() / 2.0, height() / 2.0);
  p.rotate(camera_.rotationDegrees);
  if (std::abs(tilePixels - map::kTileSize) > 0.01 || camera_.rotationDegrees != 0)
    p.setRenderHint(QPainter::SmoothPixmapTransform);
  for (const auto& t : map::coveringTiles(v, z)) {
    const auto image = cachedTile(t.id);
    if (!image) continue;
    const double x = (t.drawX * tileWorld - center.x) * v.scale();
    const double y = (t.id.y * tileWorld - center.y) * v.scale();
    // Whole pixels at native size keep tiles crisp and seamless.
    const QRectF target(std::floor(x), std::floor(y), std::ceil(x + tilePixels) - std::floor(x),
                        std::ceil(y + tilePixels) - std::floor(y));
    p.drawImage(target, *image);
  }
  p.restore();
}

void SlippyMapWidget::paintPolylines(QPainter& p, const map::MapViewport& v) {
  double minX, minY, maxX, maxY;
  v.visibleWorldBox(minX, minY, maxX, maxY);
  const double margin = 20 / v.scale();
  const map::WorldBox visible{minX - margin, minY - margin, maxX + margin, maxY + margin};
  QPolygonF polygon;
  for (const auto& line : polylines_) {
    if (!line.geometry || line.geometry->empty() || !line.geometry->box().intersects(visible)) continue;
    const auto& indices = line.geometry->simplifiedIndices(camera_.zoom);
    const auto& xs = line.geometry->xs();
    const auto& ys = line.geometry->ys();
    polygon.resize(static_cast<qsizetype>(indices.size()));
    for (size_t i = 0; i < indices.size(); ++i) {
      double sx, sy;
      v.worldToScreen(xs[indices[i]], ys[indices[i]], sx, sy);
      polygon[static_cast<qsizetype>(i)] = QPointF(sx, sy);
    }
    if (line.borderWidth > 0 && line.borderColor.alpha() > 0) {
      p.setPen(QPen(line.borderColor, line.width + 2 * line.borderWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      if (polygon.size() == 1) p.drawPoint(polygon[0]); else p.drawPolyline(polygon);
    }
    p.setPen(QPen(line.color, line.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (polygon.size() == 1) p.drawPoint(polygon[0]); else p.drawPolyline(polygon);
  }
}

void SlippyMapWidget::paintMarkers(QPainter& p, const map::MapViewport& v) {
  for (const auto& m : markers_) {
    double sx, sy;
    v.toScreen(m.position, sx, sy);
    if (sx < -50 || sy < -50 || sx > width() + 50 || sy > height() + 50) continue;
    const QRectF disc(sx - m.size.width() / 2, sy - m.size.height() / 2, m.size.width(), m.size.height());
    if (m.shadow) {
      for (int k = 4; k >= 1; --k) {  // a soft shadow, 1 down
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, static_cast<int>(0.3 * 255 / 4)));
        p.drawEllipse(disc.translated(0, 1).adjusted(-k * 0.5, -k * 0.5, k * 0.5, k * 0.5));
      }
    }
    p.setBrush(m.fill);
    if (m.borderWidth > 0)
      p.setPen(QPen(m.border, m.borderWidth));
    else
      p.setPen(Qt::NoPen);
    const double inset = m.borderWidth / 2;
    p.drawEllipse(disc.adjusted(inset, inset, -inset, -inset));
    if (!m.label.isEmpty()) {
      QFont f = font();
      f.setPixelSize(static_cast<int>(m.size.height() * 0.55));
      f.setBold(true);
      p.setFont(f);
      p.setPen(m.labelColor);
      p.drawText(disc, Qt::AlignCenter, m.label);
    }
  }
}

QRectF SlippyMapWidget::attributionTextRect() const {
  QFont f = font();
  f.setPixelSize(11);
  const QFontMetricsF fm(f);
  const QString text = QStringLiteral("© ") + attributionText_;
  const double w = fm.horizontalAdvance(text) + 8, h = fm.height() + 4;
  if (attributionStyle_ == MapAttributionStyle::bottomLeftText) return {0, height() - h, w, h};
  const QRectF button = attributionButtonRect();
  return {button.left() - w - 4, height() - 24.0, w + 4, 24};
}

QRectF SlippyMapWidget::attributionButtonRect() const { return {width() - 24.0, height() - 24.0, 24, 24}; }

void SlippyMapWidget::paintAttribution(QPainter& p) {
  QFont f = font();
  f.setPixelSize(11);
  const QString text = QStringLiteral("© ") + attributionText_;
  if (attributionStyle_ == MapAttributionStyle::collapsibleBottomRight) {
    const QRectF button = attributionButtonRect();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawRect(attributionOpen_ ? attributionTextRect().united(button) : button);
    p.setPen(QColor(0, 0, 0, 200));
    QFont icon = f;
    icon.setBold(true);
    icon.setPixelSize(13);
    p.setFont(icon);
    p.drawText(button, Qt::AlignCenter, attributionOpen_ ? QStringLiteral("×") : QStringLiteral("ⓘ"));
    if (!attributionOpen_) return;
    f.setUnderline(true);
    p.setFont(f);
    p.drawText(attributionTextRect().adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    return;
  }
  const QRectF r = attributionTextRect();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 180));
  p.drawRect(r);
  f.setUnderline(true);
  p.setFont(f);
  p.setPen(QColor(0, 0, 0, 220));
  p.drawText(r, Qt::AlignCenter, text);
}

bool SlippyMapWidget::handleAttributionClick(const QPointF& position) {
  if (attributionStyle_ == MapAttributionStyle::collapsibleBottomRight && attributionButtonRect().contains(position)) {
    attributionOpen_ = !attributionOpen_;
    update();
    return true;
  }
  const bool textShown = attributionStyle_ == MapAttributionStyle::bottomLeftText || attributionOpen_;
  if (!textShown || !attributionTextRect().contains(position)) return false;
  emit attributionActivated(attributionUrl_);
  // Only web addresses are opened; anything else in the setting is ignored.
  if (map::isWebAddress(attributionUrl_.toStdString())) QDesktopServices::openUrl(QUrl(attributionUrl_));
  return true;
}

// ---- gestures ----

void SlippyMapWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  scheduleTileUpdate();
}

void SlippyMapWidget::mousePressEvent(QMouseEvent* e) {
  stopFling();
  pressPos_ = lastPos_ = e->position();
  if (e->button() != Qt::LeftButton) return;
  pressed_ = true;
  dragging_ = false;
  longPressFired_ = false;
  velocity_ = {};
  moveClock_.start();
  if (options_.interactive) longPress_->start();
}

void SlippyMapWidget::mouseMoveEvent(QMouseEvent* e) {
  const QPointF pos = e->position();
  if (pressed_ && options_.interactive) {
    if (!dragging_ && QLineF(pos, pressPos_).length() > kDragThreshold) {
      dragging_ = true;
      longPress_->stop();
    }
    if (dragging_) {
      const QPointF delta = pos - lastPos_;
      const double dt = std::max<qint64>(moveClock_.restart(), 1) / 1000.0;
      velocity_ = velocity_ * 0.3 + (delta / dt) * 0.7;
      const map::MapViewport v = viewport();
      camera_.center = v.toGeo(width() / 2.0 - delta.x(), height() / 2.0 - delta.y());
      setCameraInternal(camera_);
    }
    lastPos_ = pos;
    return;
  }
  emit pointerHits(hitValuesAt(pos), geoAt(pos));
}

void SlippyMapWidget::mouseReleaseEvent(QMouseEvent* e) {
  const QPointF pos = e->position();
  longPress_->stop();
  if (e->button() == Qt::RightButton) {
    emit pointerHits(hitValuesAt(pos), geoAt(pos));
    emit secondaryTapped(geoAt(pos), pos, e->globalPosition().toPoint());
    return;
  }
  if (e->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  if (dragging_) {
    dragging_ = false;
    if (moveClock_.elapsed() < 80 && std::hypot(velocity_.x(), velocity_.y()) > kFlingMinSpeed) startFling(velocity_);
    return;
  }
  if (longPressFired_) return;
  if (handleAttributionClick(pos)) return;
  emit pointerHits(hitValuesAt(pos), geoAt(pos));
  emit tapped(geoAt(pos), pos);
}

void SlippyMapWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  if (!options_.interactive || e->button() != Qt::LeftButton) return;
  zoomAround(e->position(), camera_.zoom + 1);
}

void SlippyMapWidget::wheelEvent(QWheelEvent* e) {
  if (!options_.interactive) return;
  const double steps = e->angleDelta().y() / 120.0;
  if (steps == 0) return;
  zoomAround(e->position(), camera_.zoom + steps * 0.5);
  e->accept();
}

void SlippyMapWidget::leaveEvent(QEvent* e) {
  QWidget::leaveEvent(e);
  emit pointerLeft();
}

void SlippyMapWidget::zoomAround(const QPointF& position, double newZoom) {
  stopFling();
  newZoom = std::clamp(newZoom, options_.minZoom, options_.maxZoom);
  const GeoPoint anchor = geoAt(position);
  map::MapCamera c = camera_;
  c.zoom = newZoom;
  // Keep the point under the pointer where it is.
  const map::MapViewport after(c, width(), height());
  double sx, sy;
  after.toScreen(anchor, sx, sy);
  c.center = after.toGeo(width() / 2.0 + (sx - position.x()), height() / 2.0 + (sy - position.y()));
  setCameraInternal(c);
}

void SlippyMapWidget::startFling(QPointF velocity) {
  const double duration = 0.6;
  flingLast_ = {};
  fling_->stop();
  fling_->setDuration(static_cast<int>(duration * 1000));
  fling_->setStartValue(QPointF());
  fling_->setEndValue(velocity * duration / 3);  // OutCubic covers a third of v·t
  fling_->start();
}

void SlippyMapWidget::stopFling() {
  if (fling_->state() == QAbstractAnimation::Running) fling_->stop();
}

bool SlippyMapWidget::handleGesture(QGestureEvent* event) {
  auto* pinch = static_cast<QPinchGesture*>(event->gesture(Qt::PinchGesture));
  if (!pinch || !options_.interactive) return false;
  if (pinch->state() == Qt::GestureStarted) {
    pinchStartZoom_ = camera_.zoom;
    pinchStartRotation_ = camera_.rotationDegrees;
  }
  const QPointF center = mapFromGlobal(pinch->centerPoint().toPoint());
  if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
    zoomAround(center, pinchStartZoom_ + std::log2(std::max(pinch->totalScaleFactor(), 1e-3)));
  if (options_.rotation && (pinch->changeFlags() & QPinchGesture::RotationAngleChanged))
    setRotation(pinchStartRotation_ + pinch->totalRotationAngle());
  event->accept(pinch);
  return true;
}

bool SlippyMapWidget::event(QEvent* e) {
  if (e->type() == QEvent::Gesture) return handleGesture(static_cast<QGestureEvent*>(e));
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    const map::MapViewport v = viewport();
    for (auto it = markers_.rbegin(); it != markers_.rend(); ++it) {
      if (it->tooltip.isEmpty()) continue;
      double sx, sy;
      v.toScreen(it->position, sx, sy);
      if (std::hypot(sx - help->pos().x(), sy - help->pos().y()) <= std::max(it->size.width(), it->size.height()) / 2) {
        QToolTip::showText(help->globalPos(), it->tooltip, this);
        return true;
      }
    }
    QToolTip::hideText();
    e->ignore();
    return true;
  }
  return QWidget::event(e);
}

}  // namespace kestrun
