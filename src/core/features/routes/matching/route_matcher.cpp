#include "core/features/routes/matching/route_matcher.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "core/common/geodesy.h"
#include "core/features/routes/data/route_entity.h"
#include "core/features/routes/data/route_points_repository.h"
#include "core/features/training/components/map/route_shape_hash.h"
#include "core/features/training/model/training_session.h"
#include "core/features/training/session_tools/route_points.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {

using namespace route_matcher_detail;

namespace {

// Routes whose points are read by one query; bounds the points held at once.
constexpr size_t kRoutesPerRead = 200;
// Stored columns rule a route out only with room to spare: they may have been measured another way than
// the points are, and a route they do not rule out is judged from its points.
constexpr double kStoredLengthSlack = 0.9;
constexpr double kStoredEndpointSlackMeters = 20;
// A point pair farther apart than this fails the endpoint gate (similarity below 0.7).
constexpr double kEndpointGateMeters = (1 - kEndpointGate) * kDistanceScaleMeters;

double meters(const GeoPoint& a, const GeoPoint& b) {
  if (a == b) return 0;
  return static_cast<double>(geodesy::roundedVincentyMeters(a.latitude, a.longitude, b.latitude, b.longitude));
}

std::string twoDecimals(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", v);
  return buffer;
}

// The resampling of the definition over segment lengths measured beforehand.
std::vector<GeoPoint> resampleMeasured(const std::vector<GeoPoint>& path, const std::vector<double>& segments,
                                       double total) {
  const size_t n = path.size();
  if (n <= 1) return path;
  std::vector<GeoPoint> out;
  out.reserve(kResampledPoints);
  out.push_back(path.front());
  const double step = total / (kResampledPoints - 1);
  size_t i = 0;
  double walked = 0;
  for (int j = 1; j < kResampledPoints - 1; ++j) {
    const double target = step * j;
    while (i < n - 1 && walked < target) {
      const double d = segments[i];
      if (walked + d >= target) {
        const double t = (target - walked) / d;
        out.push_back({path[i].latitude + (path[i + 1].latitude - path[i].latitude) * t,
                       path[i].longitude + (path[i + 1].longitude - path[i].longitude) * t});
        break;
      }
      ++i;
      walked += d;
    }
  }
  out.push_back(path.back());
  return out;
}

// The session's side of every comparison, measured once.
struct SessionTrack {
  std::vector<GeoPoint> positions;
  double length = 0;
  std::vector<GeoPoint> resampled;
};

SessionTrack measureSession(std::vector<GeoPoint> positions) {
  SessionTrack track;
  std::vector<double> segments(positions.empty() ? 0 : positions.size() - 1);
  for (size_t i = 0; i < segments.size(); ++i) {
    segments[i] = meters(positions[i], positions[i + 1]);
    track.length += segments[i];
  }
  track.resampled = resampleMeasured(positions, segments, track.length);
  track.positions = std::move(positions);
  return track;
}

// The route's score when it can reach the minimum match score; none when a gate already rules it out
// (every gated score is below the minimum, so the match it decides is the same).
std::optional<double> scoreIfPossibleMatch(const SessionTrack& s, const std::vector<GeoPoint>& route,
                                           std::vector<double>& segments) {
  if (s.positions.empty() || route.empty() || s.length == 0) return std::nullopt;
  if (pointSimilarity(s.positions.front(), route.front()) < kEndpointGate ||
      pointSimilarity(s.positions.back(), route.back()) < kEndpointGate)
    return std::nullopt;
  segments.resize(route.size() - 1);
  double length = 0;
  for (size_t i = 0; i < segments.size(); ++i) {
    segments[i] = meters(route[i], route[i + 1]);
    length += segments[i];
    if (s.length / length < kLengthRatioGate) return std::nullopt;  // only grows from here
  }
  if (length == 0) return std::nullopt;
  const double ratio = std::min(s.length, length) / std::max(s.length, length);
  if (ratio < kLengthRatioGate) return std::nullopt;
  const auto resampled = resampleMeasured(route, segments, length);
  double sum = 0;
  for (int i = 0; i < kResampledPoints; ++i) sum += pointSimilarity(s.resampled[i], resampled[i]);
  return kLengthWeight * ratio + kShapeWeight * (sum / kResampledPoints);
}

bool storedColumnsRuleOut(const SavedRoute& route, const SessionTrack& s) {
  if (route.totalDistance && *route.totalDistance > 0) {
    const double ratio = std::min(s.length, *route.totalDistance) / std::max(s.length, *route.totalDistance);
    if (ratio < kLengthRatioGate * kStoredLengthSlack) return true;
  }
  const double limit = kEndpointGateMeters + kStoredEndpointSlackMeters;
  if (route.startLat && route.startLon && meters(s.positions.front(), {*route.startLat, *route.startLon}) > limit)
    return true;
  if (route.endLat && route.endLon && meters(s.positions.back(), {*route.endLat, *route.endLon}) > limit)
    return true;
  return false;
}

}  // namespace

namespace route_matcher_detail {

double pointSimilarity(const GeoPoint& a, const GeoPoint& b) {
  return std::clamp(1 - meters(a, b) / kDistanceScaleMeters, 0.0, 1.0);
}

std::vector<GeoPoint> resamplePath(const std::vector<GeoPoint>& path) {
  const size_t n = path.size();
  if (n <= 1) return path;
  const double total = calculateRouteLength(path);
  const double step = total / (kResampledPoints - 1);
  std::vector<GeoPoint> out{path.front()};
  size_t i = 0;
  double walked = 0;
  for (int j = 1; j < kResampledPoints - 1; ++j) {
    const double target = step * j;
    while (i < n - 1 && walked < target) {
      const double d = meters(path[i], path[i + 1]);
      if (walked + d >= target) {
        const double t = (target - walked) / d;
        out.push_back({path[i].latitude + (path[i + 1].latitude - path[i].latitude) * t,
                       path[i].longitude + (path[i + 1].longitude - path[i].longitude) * t});
        break;
      }
      ++i;
      walked += d;
    }
  }
  out.push_back(path.back());
  return out;
}

double calculateRoutePointsSimilarity(const std::vector<GeoPoint>& session, const std::vector<GeoPoint>& route) {
  if (session.empty() || route.empty()) return 0;
  const double a = calculateRouteLength(session);
  const double b = calculateRouteLength(route);
  if (a == 0 || b == 0) return 0;
  const double ratio = std::min(a, b) / std::max(a, b);
  if (ratio < kLengthRatioGate) return kLengthWeight * ratio;
  const double start = pointSimilarity(session.front(), route.front());
  const double end = pointSimilarity(session.back(), route.back());
  if (start < kEndpointGate || end < kEndpointGate) return kEndpointFailureWeight * (start + end) / 2;
  const auto s = resamplePath(session);
  const auto r = resamplePath(route);
  double sum = 0;
  for (int i = 0; i < kResampledPoints; ++i) sum += pointSimilarity(s[i], r[i]);
  return kLengthWeight * ratio + kShapeWeight * (sum / kResampledPoints);
}

}  // namespace route_matcher_detail

std::optional<RouteMatch> matchSessionToRoutes(KestrunDatabase& database, AbstractDuckDbService& store,
                                               const TrainingSession& session) {
  auto& log = getLogger();
  const std::string& id = session.id;
  if (!sessionHasGpsData(session)) {
    log.debug("Session " + id + " has no GPS data, skipping route matching");
    return std::nullopt;
  }
  const std::string hash = generateRouteHash(session);
  if (hash.empty()) {
    log.debug("Session " + id + " generated empty hash, skipping route matching");
    return std::nullopt;
  }
  if (const auto byHash = getSavedRouteByHash(database, hash)) {
    log.info("Session " + id + " matched route " + byHash->id + " by hash");
    return RouteMatch{byHash->id, byHash->name, 1.0};
  }
  const auto routes = getAllSavedRoutes(database);
  if (routes.empty()) {
    log.debug("No saved routes exist, skipping route matching");
    return std::nullopt;
  }
  std::vector<const SavedRoute*> ofSport;
  for (const auto& route : routes)
    if (route.sportType == session.type) ofSport.push_back(&route);
  if (ofSport.empty()) {
    log.debug("No routes found for sport type " + session.type);
    return std::nullopt;
  }
  auto positions = sessionRoutePoints(session);
  if (positions.empty()) return std::nullopt;
  const SessionTrack track = measureSession(std::move(positions));

  // Newest first, so that a later route of an equal score never replaces the best one.
  std::vector<const SavedRoute*> candidates;
  if (track.length > 0)
    for (const auto* route : ofSport)
      if (route->routeHash != hash && !storedColumnsRuleOut(*route, track)) candidates.push_back(route);

  const SavedRoute* best = nullptr;
  double bestScore = 0;
  std::vector<double> segments;
  for (size_t first = 0; first < candidates.size(); first += kRoutesPerRead) {
    const size_t last = std::min(candidates.size(), first + kRoutesPerRead);
    std::vector<std::string> ids;
    for (size_t i = first; i < last; ++i) ids.push_back(candidates[i]->id);
    const auto pointsById = getRoutePositionsOfRoutes(store, ids);
    for (size_t i = first; i < last; ++i) {
      const SavedRoute& route = *candidates[i];
      const auto found = pointsById.find(route.id);
      if (found == pointsById.end() || found->second.empty()) {
        log.warning("Route " + route.id + " has no points in DuckDB, skipping");
        continue;
      }
      const auto score = scoreIfPossibleMatch(track, found->second, segments);
      if (score && *score > bestScore && *score >= kMinimumMatchScore) {
        best = &route;
        bestScore = *score;
      }
    }
  }
  if (!best) {
    log.debug("Session " + id + " did not match any routes");
    return std::nullopt;
  }
  log.info("Session " + id + " matched route " + best->id + " with similarity " + twoDecimals(bestScore));
  return RouteMatch{best->id, best->name, bestScore};
}

}  // namespace kestrun
