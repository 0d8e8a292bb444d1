#pragma once
// The routes of many sessions on one map: grouped by route, coloured by the configuration's mode, the hovered
// route's group highlighted, one selected route with its card, a hover card and a context menu per route.
// The drawing is SessionMapWidget's.
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/features/training/components/map/map_hover.h"
#include "core/features/training/components/map/multi_session_map_model.h"
#include "ui/kestrun_ui_library/kestrun_widgets/session_map/map_controls.h"

namespace kestrun {

class SessionMapWidget;
class TileProvider;

struct MultiSessionMapInputs {
  // Shared so that a rebuild with the same list object and an equal configuration skips the regrouping.
  std::shared_ptr<const std::vector<TrainingSessionWithTags>> sessions;
  TrainingSessionMapConfiguration configuration;
  std::function<void(const TrainingSessionWithTags&)> onOpenSession;
  std::unordered_map<std::string, Argb> colorOverrides;
  std::optional<std::string> highlightedSessionId;
  std::optional<MapHoverPosition> hoverPosition;
  std::function<void(const MapHoverEvent&)> onHover;
  double zoom = 12.0;  // kept for the callers; the map fits itself
  // Tests inject loopback tiles; none: the tile server of the settings.
  std::function<std::shared_ptr<TileProvider>()> tileProviderFactory;
};

class MultiSessionMap : public QWidget {
  Q_OBJECT
 public:
  explicit MultiSessionMap(MultiSessionMapInputs inputs, QWidget* parent = nullptr);

  void setInputs(MultiSessionMapInputs inputs);
  const MultiSessionMapGrouping& grouping() const { return grouping_; }
  int groupingRuns() const { return groupingRuns_; }
  const std::optional<SessionRoute>& selectedRoute() const { return selected_; }
  const std::vector<SessionRoute>& highlightedRoutes() const { return highlighted_; }
  SessionMapWidget* sessionMap() const { return map_; }

  // The reactions handed to the map (public for tests and owners that drive it).
  void handleRouteTap(const SessionRoute& route);
  void handleMapTap();
  void highlightSimilarSessions(const SessionRoute& route);
  void handleShowFullScreen(const SessionRoute& route);
  QColor buildRouteColor(const SessionRoute& route, int index) const;
  QWidget* buildHoverOverlay(const SessionRoute& route, const MapOverlayInfo& info) const;
  QWidget* buildSessionOverlay(const SessionRoute& route) const;

 private:
  void regroup();
  void pushToMap();
  void showContextMenu(QWidget* context, const SessionRoute& route, const QPoint& globalPosition);

  MultiSessionMapInputs inputs_;
  MultiSessionMapGrouping grouping_;
  std::shared_ptr<const RouteGroups> groups_;
  std::optional<SessionRoute> selected_;
  std::vector<SessionRoute> highlighted_;
  SessionMapWidget* map_ = nullptr;
  int groupingRuns_ = 0;
};

}  // namespace kestrun
