#pragma once
// The app's one slippy map: raster tiles under a camera (zoom 3 to 18 by default), drag, fling, wheel,
// pinch and double-click zoom, rotation from touch gestures; taps, secondary taps and long presses with
// their geographic point; layers of polylines (with borders and hit values, hit-tested within 10 screen
// pixels) and markers (with tooltips); the attribution; child widgets as overlays. Pure geometry lives in
// core/slippy_map.
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "core/slippy_map/polyline_geometry.h"
#include "core/slippy_map/web_mercator.h"

class QGestureEvent;
class QTimer;
class QVariantAnimation;

namespace kestrun {

class TileProvider;

struct MapPolyline {
  std::shared_ptr<const map::PolylineGeometry> geometry;
  QColor color;
  double width = 4;  // screen pixels; caps and joins are round
  QColor borderColor;
  double borderWidth = 0;
  std::optional<int64_t> hitValue;  // reported when the pointer is within 10 pixels
};

struct MapMarker {
  GeoPoint position;
  QSizeF size{10, 10};
  QColor fill;
  QColor border;
  double borderWidth = 0;
  bool shadow = false;  // black at 0.3, blur 4, 1 down
  QString label;        // drawn centred in the disc
  QColor labelColor = Qt::white;
  QString tooltip;
  std::optional<int64_t> hitValue;
};

enum class MapAttributionStyle {
  bottomLeftText,         // "© OpenStreetMap contributors", underlined, bottom-left
  collapsibleBottomRight  // a 24-pixel strip with a button that opens the list of sources
};

struct SlippyMapOptions {
  double minZoom = 3;
  double maxZoom = 18;
  QColor background = QColor::fromRgba(0xFFE0E0E0);
  bool interactive = true;
  bool rotation = true;
  // Tiles that leave the view: abort their requests, or let them finish into the cache.
  bool abortOffscreenTileRequests = true;
  int minNativeZoom = 0;
  int maxNativeZoom = 19;
};

class SlippyMapWidget : public QWidget {
  Q_OBJECT
 public:
  explicit SlippyMapWidget(std::shared_ptr<TileProvider> tiles, SlippyMapOptions options = {},
                           QWidget* parent = nullptr);
  ~SlippyMapWidget() override;

  const SlippyMapOptions& options() const { return options_; }
  TileProvider* tileProvider() const { return tiles_.get(); }

  // Camera.
  const map::MapCamera& camera() const { return camera_; }
  map::MapViewport viewport() const;
  void moveCamera(const GeoPoint& center, double zoom);
  void setRotation(double degrees);
  void zoomBy(double delta);  // around the current centre
  // The box inside the view with `padding` pixels on every side, within the map's zoom limits.
  void fitBounds(const map::LatLngBounds& bounds, double padding);
  // Runs once after the next frame is painted (or soon, when the map is not on screen).
  void callAfterNextFrame(std::function<void()> callback);

  // Layers.
  void setDarkTileFilter(bool dark);
  bool darkTileFilter() const { return dark_; }
  void setPolylines(std::vector<MapPolyline> polylines);
  void setMarkers(std::vector<MapMarker> markers);
  void setAttribution(MapAttributionStyle style, QString text, QString url);
  bool attributionOpen() const { return attributionOpen_; }

  // Hit values under a screen position: polylines nearest first (topmost on ties), then markers.
  std::vector<int64_t> hitValuesAt(const QPointF& position) const;
  GeoPoint geoAt(const QPointF& position) const;
  QPointF screenPosition(const GeoPoint& point) const;

  // For tests and diagnostics.
  size_t pendingTileCount() const { return pending_.size(); }
  bool tileFailed(const map::TileId& tile) const { return failed_.count(tile) != 0; }

  static constexpr double kHitTolerancePixels = 10;

 signals:
  void tapped(const GeoPoint& point, const QPointF& position);
  void secondaryTapped(const GeoPoint& point, const QPointF& position, const QPoint& globalPosition);
  void longPressed(const GeoPoint& point, const QPointF& position, const QPoint& globalPosition);
  // The pointer moved: the hit values under it (possibly none) and its geographic point.
  void pointerHits(const std::vector<int64_t>& values, const GeoPoint& point);
  void pointerLeft();
  void cameraChanged();
  void tileSettled(int z, int x, int y, bool loaded);
  void attributionActivated(const QString& url);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  void leaveEvent(QEvent*) override;
  bool event(QEvent*) override;

 private:
  void setCameraInternal(map::MapCamera camera);
  void zoomAround(const QPointF& position, double newZoom);
  void scheduleTileUpdate();
  void updateTiles();
  void requestTile(const map::TileId& tile);
  std::optional<QImage> cachedTile(const map::TileId& tile) const;
  void paintTiles(QPainter& p, const map::MapViewport& v);
  void paintPolylines(QPainter& p, const map::MapViewport& v);
  void paintMarkers(QPainter& p, const map::MapViewport& v);
  void paintAttribution(QPainter& p);
  QRectF attributionTextRect() const;
  QRectF attributionButtonRect() const;
  bool handleAttributionClick(const QPointF& position);
  void rebuildHitIndex();
  void startFling(QPointF velocity);
  void stopFling();
  bool handleGesture(QGestureEvent* event);

  std::shared_ptr<TileProvider> tiles_;
  SlippyMapOptions options_;
  map::MapCamera camera_;
  bool dark_ = false;
  std::vector<MapPolyline> polylines_;
  std::vector<MapMarker> markers_;
  map::PolylineHitIndex hitIndex_;
  QImage lineLayer_;
  map::MapCamera lineLayerCamera_;
  MapAttributionStyle attributionStyle_ = MapAttributionStyle::bottomLeftText;
  QString attributionText_;
  QString attributionUrl_;
  bool attributionOpen_ = false;

  std::set<map::TileId> pending_;
  std::set<map::TileId> failed_;  // retried once they have left the view and come back
  std::set<map::TileId> wanted_;
  bool tileUpdateScheduled_ = false;
  std::vector<std::function<void()>> afterFrame_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  // Gestures.
  bool pressed_ = false;
  bool dragging_ = false;
  bool longPressFired_ = false;
  QPointF pressPos_, lastPos_;
  QTimer* longPress_;
  QElapsedTimer moveClock_;
  QPointF velocity_;  // pixels per second
  QVariantAnimation* fling_;
  QPointF flingLast_;
  double pinchStartZoom_ = 0;
  double pinchStartRotation_ = 0;
};

}  // namespace kestrun
