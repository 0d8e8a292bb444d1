#include "ui/kestrun_ui_library/kestrun_widgets/session_map/session_map_widget.h"

#include <QResizeEvent>
#include <QTimer>
#include <algorithm>
#include <unordered_map>

#include "core/logging/kestrun_logger.h"
#include "core/slippy_map/web_mercator.h"
#include "ui/kestrun_ui_library/slippy_map/slippy_map_widget.h"
#include "ui/kestrun_ui_library/slippy_map/tile_provider.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

const QColor kBlue = QColor::fromRgba(0xFF2196F3);
const QColor kStartGreen = QColor::fromRgba(0xFF4CAF50);
const QColor kEndRed = QColor::fromRgba(0xFFF44336);
constexpr char32_t kMapPinOff = 0xE2A6;

// Gone from the screen at once; deleted when the event loop is back.
void retire(QWidget* w) {
  if (!w) return;
  w->hide();
  w->deleteLater();
}

map::MapCamera initialCamera(const std::vector<SessionRoute>& routes) {
  double lat = 0, lng = 0;
  size_t n = 0;
  for (const auto& r : routes)
    for (const auto& p : r.points) {
      lat += p.latitude;
      lng += p.longitude;
      ++n;
    }
  if (n == 0) return {{0, 0}, routes.empty() ? 3.0 : 12.0, 0};
  return {{lat / n, lng / n}, 12, 0};
}

}  // namespace

SessionMapWidget::SessionMapWidget(SessionMapInputs inputs, QWidget* parent) : QWidget(parent) {
  inputs_ = std::move(inputs);
  ensureMap();
  map_->moveCamera(initialCamera(inputs_.routes).center, initialCamera(inputs_.routes).zoom);
  updateExternallyHoveredRoute();
  rebuildGeometry({});
  rebuildLayers();
  rebuildOverlays();
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
    map_->setDarkTileFilter(ThemeManager::instance().isDark());
    rebuildOverlays();
  });
}

SessionMapWidget::~SessionMapWidget() { *alive_ = false; }

void SessionMapWidget::ensureMap() {
  if (map_) return;
  std::shared_ptr<TileProvider> tiles =
      inputs_.tileProviderFactory ? inputs_.tileProviderFactory() : std::make_shared<NetworkTileProvider>();
  SlippyMapOptions options;  // zoom 3 to 18, background 0xFFE0E0E0, tiles out of view aborted
  map_ = new SlippyMapWidget(std::move(tiles), options, this);
  map_->setAttribution(MapAttributionStyle::bottomLeftText, QStringLiteral("OpenStreetMap contributors"),
                       QString::fromStdString(map::TileServerSettings::current().attributionUrl));
  map_->setDarkTileFilter(ThemeManager::instance().isDark());
  connect(map_, &SlippyMapWidget::pointerHits, this, &SessionMapWidget::onPointerHits);
  connect(map_, &SlippyMapWidget::pointerLeft, this, [this] {
    // Showing or hiding a card over the map makes Qt send the map a leave of its own; that is no pointer.
    if (!changingOverlays_) onPointerHits({}, {});
  });
  connect(map_, &SlippyMapWidget::tapped, this, [this](const GeoPoint& p, const QPointF&) { onTap(p); });
  connect(map_, &SlippyMapWidget::secondaryTapped, this,
          [this](const GeoPoint&, const QPointF&, const QPoint& global) { onSecondary(global); });
  connect(map_, &SlippyMapWidget::longPressed, this,
          [this](const GeoPoint&, const QPointF&, const QPoint& global) { onSecondary(global); });
  zoomControls_ = new session_map::MapZoomControls([this](double step) { zoomIn(step); },
                                                   [this](double step) { zoomOut(step); }, 1, this);
}

void SessionMapWidget::setInputs(SessionMapInputs inputs) {
  const bool hadData = !inputs_.routes.empty();
  const auto previousHover = inputs_.hoveredSessionId;
  std::vector<SessionRoute> previous = std::move(inputs_.routes);
  inputs_ = std::move(inputs);
  if (!hadData && !inputs_.routes.empty()) zoomApplied_ = false;  // new data after none: fit again
  if (previousHover != inputs_.hoveredSessionId) updateExternallyHoveredRoute();
  rebuildGeometry(previous);
  // A hovered route that is gone is no longer hovered.
  if (hovered_ && std::find(inputs_.routes.begin(), inputs_.routes.end(), *hovered_) == inputs_.routes.end()) {
    hovered_.reset();
    hoverPoint_.reset();
    lastHits_.clear();
  }
  rebuildLayers();
  rebuildOverlays();
  scheduleIntelligentZoom();
}

void SessionMapWidget::rebuildGeometry(const std::vector<SessionRoute>& previous) {
  std::unordered_map<std::string, size_t> previousById;
  for (size_t i = 0; i < previous.size() && i < geometry_.size(); ++i) previousById.emplace(previous[i].sessionId, i);
  std::vector<std::shared_ptr<const map::PolylineGeometry>> geometry;
  geometry.reserve(inputs_.routes.size());
  for (const auto& route : inputs_.routes) {
    const auto it = previousById.find(route.sessionId);
    if (it != previousById.end() && previous[it->second].points == route.points &&
        previous[it->second].laps == route.laps)
      geometry.push_back(geometry_[it->second]);
    else
      geometry.push_back(std::make_shared<map::PolylineGeometry>(route.linePoints()));
  }
  geometry_ = std::move(geometry);
  colors_.clear();
  for (size_t i = 0; i < inputs_.routes.size(); ++i) {
    QColor c = kBlue;
    if (inputs_.routeColorBuilder) c = inputs_.routeColorBuilder(inputs_.routes[i], static_cast<int>(i));
    colors_.push_back(c.isValid() ? c : kBlue);
  }
}

void SessionMapWidget::updateExternallyHoveredRoute() {
  externallyHovered_.reset();
  if (!inputs_.hoveredSessionId) return;
  for (const auto& r : inputs_.routes)
    if (r.sessionId == *inputs_.hoveredSessionId) {
      externallyHovered_ = r;
      return;
    }
}

QColor SessionMapWidget::colorOf(size_t index) const { return index < colors_.size() ? colors_[index] : kBlue; }

bool SessionMapWidget::isFocused(const SessionRoute& route) const {
  return (inputs_.selectedRoute && *inputs_.selectedRoute == route) || (hovered_ && *hovered_ == route) ||
         (externallyHovered_ && *externallyHovered_ == route);
}

bool SessionMapWidget::isEmphasised(const SessionRoute& route) const {
  return isFocused(route) ||
         std::find(inputs_.highlightedRoutes.begin(), inputs_.highlightedRoutes.end(), route) != inputs_.highlightedRoutes.end();
}

bool SessionMapWidget::somethingFocused() const {
  return hovered_.has_value() || externallyHovered_.has_value() || inputs_.selectedRoute.has_value();
}

SessionMapWidget::RouteStyle SessionMapWidget::styleOf(size_t index) const {
  const SessionRoute& route = inputs_.routes.at(index);
  const bool focused = isFocused(route);
  const bool emphasised = focused || isEmphasised(route);
  const QColor c = colorOf(index);
  RouteStyle style{focused ? 6.0 : (emphasised ? 5.0 : 4.0), c, std::nullopt};
  if (somethingFocused() && !emphasised) style.color = withOpacity(c, c.alphaF() * 0.3);
  if (emphasised) style.haloWidth = style.width + 3;
  return style;
}

void SessionMapWidget::rebuildLayers() {
  std::vector<MapPolyline> lines;
  std::vector<MapMarker> markers;
  if (!inputs_.routes.empty()) {
    for (size_t i = 0; i < inputs_.routes.size(); ++i) {
      if (geometry_[i]->empty()) continue;
      const RouteStyle style = styleOf(i);
      const auto value = static_cast<int64_t>(i);
      if (style.haloWidth) lines.push_back({geometry_[i], withOpacity(colorOf(i), 0.3), *style.haloWidth, {}, 0, value});
      lines.push_back({geometry_[i], style.color, style.width, {}, 0, value});
    }
    for (size_t i = 0; i < inputs_.routes.size(); ++i) {
      const SessionRoute& r = inputs_.routes[i];
      const bool focused = isFocused(r);
      const double size = focused ? 14 : 10;
      const QColor border = focused ? QColor(Qt::black) : QColor(Qt::white);
      const double borderWidth = focused ? 3 : 1;
      if (r.startPosition)
        markers.push_back({*r.startPosition, {size, size}, kStartGreen, border, borderWidth, false, {}, Qt::white,
                           inputs_.startLabel, static_cast<int64_t>(i)});
      if (r.endPosition)
        markers.push_back({*r.endPosition, {size, size}, kEndRed, border, borderWidth, false, {}, Qt::white,
                           inputs_.endLabel, static_cast<int64_t>(i)});
    }
    auto hoverMarker = [&](const GeoPoint& at, QColor color) {
      markers.push_back({at, {16, 16}, Qt::white, color, 3, true, {}, Qt::white, {}, std::nullopt});
    };
    if (inputs_.externalHoverPoint) {
      QColor c = kBlue;
      for (size_t i = 0; i < inputs_.routes.size(); ++i)
        if (inputs_.externalHoverSessionId && inputs_.routes[i].sessionId == *inputs_.externalHoverSessionId) c = colorOf(i);
      hoverMarker(*inputs_.externalHoverPoint, c);
    }
    if (hoverPoint_ && hovered_) {
      QColor c = kBlue;
      for (size_t i = 0; i < inputs_.routes.size(); ++i)
        if (inputs_.routes[i] == *hovered_) c = colorOf(i);
      hoverMarker(*hoverPoint_, c);
    }
  }
  map_->setPolylines(std::move(lines));
  map_->setMarkers(std::move(markers));
}

void SessionMapWidget::rebuildOverlays() {
  ++changingOverlays_;
  struct Done {
    int& n;
    ~Done() { --n; }
  } done{changingOverlays_};
  const bool hasData = !inputs_.routes.empty();
  if (!hasData && !noData_) {
    noData_ = new NoPositionDataOverlay(QStringLiteral("No position data available"), kMapPinOff, this);
    noData_->show();
  } else if (hasData && noData_) {
    retire(noData_);
    noData_ = nullptr;
  }
  retire(hoverCard_);
  retire(selectedCard_);
  retire(banner_);
  hoverCard_ = selectedCard_ = nullptr;
  banner_ = nullptr;
  const bool similarShown = !similar_.empty();
  if (hovered_ && !(inputs_.selectedRoute && *inputs_.selectedRoute == *hovered_) && inputs_.hoverInfoBuilder) {
    MapOverlayInfo info;
    info.values["similarCount"] = static_cast<int64_t>(similar_.size());
    info.values["isSecondaryHover"] = inputs_.selectedRoute.has_value();
    info.routeGroups = inputs_.routeGroups;
    if (QWidget* body = inputs_.hoverInfoBuilder(*hovered_, info)) {
      hoverCard_ = new MapInfoCard(body, 0.9, this);
      hoverCard_->setAttribute(Qt::WA_TransparentForMouseEvents);
      hoverCard_->show();
    }
  }
  if (inputs_.selectedRoute && inputs_.sessionInfoBuilder) {
    MapOverlayInfo info;
    info.values["similarCount"] = static_cast<int64_t>(similar_.size());
    info.routeGroups = inputs_.routeGroups;
    if (QWidget* body = inputs_.sessionInfoBuilder(*inputs_.selectedRoute, info)) {
      selectedCard_ = new MapInfoCard(body, 0.95, this);
      selectedCard_->show();
    }
  }
  if (similarShown) {
    banner_ = new SimilarSessionsHighlightBanner(static_cast<int>(similar_.size()), [this] {
      similar_.clear();  // _clearHighlightedSimilarRoutes
      rebuildOverlays();
    }, this);
    banner_->show();
  }
  layoutOverlays();
}

void SessionMapWidget::layoutOverlays() {
  if (map_) map_->setGeometry(rect());
  if (zoomControls_) {
    zoomControls_->adjustSize();
    zoomControls_->move(16, 16);
    zoomControls_->raise();
  }
  if (noData_) {
    noData_->resize(noData_->sizeHint());
    noData_->move((width() - noData_->width()) / 2, (height() - noData_->height()) / 2);
    noData_->raise();
  }
  const bool similarShown = !similar_.empty();
  if (banner_) {
    banner_->adjustSize();
    banner_->move(16, 16 + 32 + 8);
    banner_->raise();
  }
  if (hoverCard_) {
    hoverCard_->adjustSize();
    QSize hint = hoverCard_->sizeHint();
    hint.setWidth(std::min(hint.width(), 320));
    hoverCard_->setGeometry(hoverInfoOverlayGeometry(size(), hint, inputs_.selectedRoute.has_value(), similarShown));
    hoverCard_->raise();
  }
  if (selectedCard_) {
    QSize hint = selectedCard_->sizeHint();
    if (width() < 600) hint.setHeight(selectedCard_->heightForWidth(width() - 24) > 0 ? selectedCard_->heightForWidth(width() - 24) : hint.height());
    selectedCard_->setGeometry(sessionInfoOverlayGeometry(size(), hint, similarShown));
    selectedCard_->raise();
  }
}

void SessionMapWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  layoutOverlays();
  scheduleIntelligentZoom();
}

void SessionMapWidget::scheduleIntelligentZoom() {
  // Only a laid-out map on screen knows the size it is given.
  if (inputs_.routes.empty() || zoomApplied_ || zoomScheduled_ || !isVisible() || width() <= 0 || height() <= 0) return;
  zoomScheduled_ = true;
  std::weak_ptr<bool> alive = alive_;
  QTimer::singleShot(0, this, [this, alive] {
    if (alive.expired()) return;
    zoomScheduled_ = false;
    if (isVisible() && width() > 0 && height() > 0) applyIntelligentZoom(width(), height());
  });
}

void SessionMapWidget::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  layoutOverlays();
  scheduleIntelligentZoom();
}

void SessionMapWidget::applyIntelligentZoom(int width, int height) {
  if (zoomApplied_ || inputs_.routes.empty()) return;
  std::optional<map::LatLngBounds> box;
  for (const auto& r : inputs_.routes)
    for (const auto& p : r.linePoints()) map::extend(box, p);
  const map::MapCamera cam = map::sessionMapFitCamera(box, width, height);
  map_->moveCamera(cam.center, cam.zoom);
  std::weak_ptr<bool> alive = alive_;
  map_->callAfterNextFrame([this, alive, cam] {
    if (alive.expired() || !map_) return;  // the map is no longer shown
    map_->moveCamera(cam.center, cam.zoom + 0.0001);
  });
  zoomApplied_ = true;
}

std::optional<GeoPoint> SessionMapWidget::findNearestPointOnRoute(const SessionRoute& route, const GeoPoint& point) {
  std::optional<GeoPoint> best;
  double bestDistance = 0;
  for (const auto& p : route.points) {
    const double dLat = p.latitude - point.latitude, dLng = p.longitude - point.longitude;
    const double d = dLat * dLat + dLng * dLng;
    if (!best || d < bestDistance) {
      best = p;
      bestDistance = d;
    }
  }
  if (!best || bestDistance >= 0.0005) return std::nullopt;
  return best;
}

void SessionMapWidget::onPointerHits(const std::vector<int64_t>& values, const GeoPoint& point) {
  try {
    lastHits_ = values;
    if (!values.empty() && static_cast<size_t>(values.front()) < inputs_.routes.size()) {
      const auto index = static_cast<size_t>(values.front());
      bool routeChanged = false, pointChanged = false;
      if (!hovered_ || !(*hovered_ == inputs_.routes[index])) {
        hovered_ = inputs_.routes[index];
        hoverPoint_.reset();
        routeChanged = true;
      }
      // A copy: the callbacks may hand this map new inputs.
      const SessionRoute route = *hovered_;
      if (inputs_.onHoverPosition) {
        const auto nearest = findNearestPointOnRoute(route, point);
        if (nearest && nearest != hoverPoint_) {
          hoverPoint_ = nearest;
          pointChanged = true;
        }
      }
      map_->setCursor(Qt::PointingHandCursor);
      if (routeChanged || pointChanged) rebuildLayers();
      if (routeChanged) rebuildOverlays();
      if (routeChanged && inputs_.onRouteHover) inputs_.onRouteHover(route);
      if (pointChanged && hoverPoint_ && inputs_.onHoverPosition) inputs_.onHoverPosition(route.sessionId, *hoverPoint_);
      return;
    }
    map_->setCursor(Qt::ArrowCursor);
    if (hovered_) {
      hovered_.reset();
      hoverPoint_.reset();
      rebuildLayers();
      rebuildOverlays();
      if (inputs_.onRouteHover) inputs_.onRouteHover(std::nullopt);
    }
  } catch (const std::exception& e) {
    getLogger().error("Session map hover failed", std::string(e.what()));
  }
}

void SessionMapWidget::onTap(const GeoPoint& point) {
  try {
    if (!lastHits_.empty() && static_cast<size_t>(lastHits_.front()) < inputs_.routes.size()) {
      const SessionRoute route = inputs_.routes[static_cast<size_t>(lastHits_.front())];
      if (inputs_.onRouteTap) inputs_.onRouteTap(route);
    } else if (inputs_.onMapTap) {
      inputs_.onMapTap(point);
    }
  } catch (const std::exception& e) {
    getLogger().error("Session map tap failed", std::string(e.what()));
  }
}

void SessionMapWidget::onSecondary(const QPoint& globalPosition) {
  try {
    if (lastHits_.empty() || static_cast<size_t>(lastHits_.front()) >= inputs_.routes.size()) return;
    const SessionRoute route = inputs_.routes[static_cast<size_t>(lastHits_.front())];
    if (inputs_.onRouteContextMenu) inputs_.onRouteContextMenu(this, route, globalPosition);
  } catch (const std::exception& e) {
    getLogger().error("Session map context menu failed", std::string(e.what()));
  }
}

void SessionMapWidget::zoomIn(double step) { map_->moveCamera(map_->camera().center, map_->camera().zoom + step); }
void SessionMapWidget::zoomOut(double step) { map_->moveCamera(map_->camera().center, map_->camera().zoom - step); }

}  // namespace kestrun
