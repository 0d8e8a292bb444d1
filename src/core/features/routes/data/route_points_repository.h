#pragma once
// A saved route's geometry, kept in the sample store's route_points table, read back in sequence order.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/common/geo_point.h"

namespace kestrun {

class AbstractDuckDbService;
struct TrainingSession;

struct RoutePoint {
  int64_t sequence = 0;
  double latitude = 0;
  double longitude = 0;
  std::optional<double> elevation;
  std::optional<double> distanceFromStart;
  bool operator==(const RoutePoint&) const = default;
};

// The route's points by ascending sequence; empty at once, without a query, while the store is not open.
// Store errors reach the caller.
std::vector<RoutePoint> getRoutePoints(AbstractDuckDbService& store, const std::string& routeId);

// The positions of many routes in one bound query per few hundred routes: each id that has points maps to
// its positions by ascending sequence; ids without points are absent. Empty while the store is not open.
std::unordered_map<std::string, std::vector<GeoPoint>> getRoutePositionsOfRoutes(AbstractDuckDbService& store,
                                                                                 const std::vector<std::string>& ids);

std::vector<GeoPoint> routePointsToLatLng(const std::vector<RoutePoint>& points);

// True when any lap of any sport segment has a position sample; reads only the session in memory.
bool sessionHasGpsData(const TrainingSession& session);

}  // namespace kestrun
