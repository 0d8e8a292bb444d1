#pragma once
// What the multi-session map decides before drawing: routes grouped by shape (route hash) or by density
// clustering, each route's colour by the colouring mode, the group highlighted for a hovered route, and the
// texts of the cards.
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/features/training/model/training_session_with_route.h"
#include "core/kestrun_widgets/session_map/session_route.h"

namespace kestrun {

struct MultiSessionMapGrouping {
  std::vector<SessionRoute> routes;  // one per session, in session order
  RouteGroups groups;
  std::unordered_map<std::string, int> groupNumberBySessionId;
  std::unordered_map<std::string, int> sessionNumberBySessionId;  // a later duplicate id wins

  std::optional<int> groupNumberOf(const std::string& sessionId) const;
};

// Density clustering ("cluster_<i>", then "noise_<id>" for each unclustered session) when the configuration
// asks for it, else by route hash (sessions without positions share the empty key).
MultiSessionMapGrouping groupSessionsByRoute(const std::vector<TrainingSessionWithTags>& sessions,
                                             const TrainingSessionMapConfiguration& configuration);

// Every route of the first group that holds the route's session; empty when none does.
std::vector<SessionRoute> highlightSimilarSessions(const MultiSessionMapGrouping& grouping, const SessionRoute& route);

// The session of a route by id; the first session when none matches; null for an empty list.
const TrainingSessionWithTags* sessionForRoute(const std::vector<TrainingSessionWithTags>& sessions,
                                               const std::string& sessionId);

// Colours. Sport colours are the 500 shades; grey for any other sport.
Argb sportColor(const std::optional<std::string>& sportType);
// In a dark theme the lightness becomes 0.6 + 0.4 × lightness (within 0.6 … 1.0).
Argb adjustForDarkMode(Argb color, Brightness brightness);
double uniqueHueForIndex(int index);  // (index × 137.508) mod 360
Argb uniqueColorForIndex(int index);
double clusterHueForGroup(int group);  // from the ten-hue table, by group mod 10
Argb clusterColorForGroup(int group);

struct RouteColorContext {
  TrainingSessionMapConfiguration configuration;
  std::unordered_map<std::string, Argb> colorOverrides;
  Brightness brightness = Brightness::light;
  std::optional<Argb> themeRouteColor;  // the theme's colour for "training.route"
};
Argb routeColor(const MultiSessionMapGrouping& grouping, const std::vector<TrainingSessionWithTags>& sessions,
                const SessionRoute& route, int index, const RouteColorContext& context);

// Card texts: the local calendar date "yyyy-MM-dd" and the kilometres with two decimals.
std::string mapCardDate(const DateTime& date);
std::string mapCardDistanceKm(double metres);

}  // namespace kestrun
