#pragma once
// The UI library's map of many session routes: tiles, one line per route with start and end markers, hover
// and selection emphasis, a hover point following the pointer along the hovered route, zoom controls, the
// hover and selected-route cards, and a camera that fits the routes once they are there. It reads no
// sessions: it takes route records and callbacks and asks its caller for colours and card bodies.
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/kestrun_widgets/session_map/session_route.h"
#include "core/slippy_map/polyline_geometry.h"
#include "ui/kestrun_ui_library/kestrun_widgets/session_map/map_controls.h"

namespace kestrun {

class SlippyMapWidget;
class TileProvider;
class NoPositionDataOverlay;
class SimilarSessionsHighlightBanner;

struct SessionMapInputs {
  std::vector<SessionRoute> routes;  // in drawing order
  // Makes the tile provider on first use; kept for the life of the map. None: the network provider.
  std::function<std::shared_ptr<TileProvider>()> tileProviderFactory;
  std::function<void(const SessionRoute&)> onRouteTap;
  std::function<void(const GeoPoint&)> onMapTap;
  std::function<void(const std::optional<SessionRoute>&)> onRouteHover;
  // When absent no hover point is tracked.
  std::function<void(const std::string& sessionId, const GeoPoint&)> onHoverPosition;
  std::optional<SessionRoute> selectedRoute;
  std::vector<SessionRoute> highlightedRoutes;
  std::optional<std::string> hoveredSessionId;
  std::optional<GeoPoint> externalHoverPoint;
  std::optional<std::string> externalHoverSessionId;
  std::shared_ptr<const RouteGroups> routeGroups;
  std::function<QColor(const SessionRoute&, int index)> routeColorBuilder;
  MapCardBodyBuilder hoverInfoBuilder;
  MapCardBodyBuilder sessionInfoBuilder;
  std::function<void(QWidget* context, const SessionRoute&, const QPoint& globalPosition)> onRouteContextMenu;
  QString startLabel = QStringLiteral("Start");
  QString endLabel = QStringLiteral("End");
};

class SessionMapWidget : public QWidget {
  Q_OBJECT
 public:
  explicit SessionMapWidget(SessionMapInputs inputs = {}, QWidget* parent = nullptr);
  ~SessionMapWidget() override;

  // A new set of inputs (the caller's rebuild).
  void setInputs(SessionMapInputs inputs);
  const SessionMapInputs& inputs() const { return inputs_; }

  SlippyMapWidget* map() const { return map_; }
  const std::optional<SessionRoute>& hoveredRoute() const { return hovered_; }
  const std::optional<SessionRoute>& externallyHoveredRoute() const { return externallyHovered_; }
  const std::optional<GeoPoint>& hoverPoint() const { return hoverPoint_; }
  bool zoomApplied() const { return zoomApplied_; }
  QWidget* hoverCard() const { return hoverCard_; }
  QWidget* selectedCard() const { return selectedCard_; }
  NoPositionDataOverlay* noDataOverlay() const { return noData_; }
  QWidget* zoomControls() const { return zoomControls_; }
  std::vector<SessionRoute> highlightedSimilarRoutes() const { return similar_; }

  // The line widths and colours as drawn: focused 6, emphasised 5, others 4; dimmed to 0.3 while something
  // else is focused; emphasised routes get a halo of width + 3 at 0.3 beneath.
  struct RouteStyle {
    double width;
    QColor color;
    std::optional<double> haloWidth;
  };
  RouteStyle styleOf(size_t routeIndex) const;

  // The route's point nearest to `point` in squared degrees, when below 0.0005.
  static std::optional<GeoPoint> findNearestPointOnRoute(const SessionRoute& route, const GeoPoint& point);

  void zoomIn(double step);
  void zoomOut(double step);

 protected:
  void resizeEvent(QResizeEvent*) override;
  void showEvent(QShowEvent*) override;

 private:
  void ensureMap();
  void rebuildGeometry(const std::vector<SessionRoute>& previous);
  void updateExternallyHoveredRoute();
  void rebuildLayers();
  void rebuildOverlays();
  void layoutOverlays();
  void scheduleIntelligentZoom();
  void applyIntelligentZoom(int width, int height);
  void onPointerHits(const std::vector<int64_t>& values, const GeoPoint& point);
  void onTap(const GeoPoint& point);
  void onSecondary(const QPoint& globalPosition);
  QColor colorOf(size_t index) const;
  bool isFocused(const SessionRoute& route) const;
  bool isEmphasised(const SessionRoute& route) const;
  bool somethingFocused() const;

  SessionMapInputs inputs_;
  SlippyMapWidget* map_ = nullptr;
  std::vector<std::shared_ptr<const map::PolylineGeometry>> geometry_;
  std::vector<QColor> colors_;
  std::vector<int64_t> lastHits_;
  std::optional<SessionRoute> hovered_;
  std::optional<SessionRoute> externallyHovered_;
  std::optional<GeoPoint> hoverPoint_;
  std::vector<SessionRoute> similar_;  // highlighted similar routes of the banner; nothing fills it yet
  bool zoomApplied_ = false;
  bool zoomScheduled_ = false;
  int changingOverlays_ = 0;
  QPointer<QWidget> zoomControls_;
  QPointer<NoPositionDataOverlay> noData_;
  QPointer<QWidget> hoverCard_;
  QPointer<QWidget> selectedCard_;
  QPointer<SimilarSessionsHighlightBanner> banner_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrun
