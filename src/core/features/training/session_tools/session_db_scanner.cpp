#include "core/features/training/session_tools/session_db_scanner.h"

#include <cmath>
#include <limits>
#include <set>

#include "core/common/geodesy.h"
#include "core/features/training/session_tools/route_points.h"

namespace kestrun {
namespace {

constexpr size_t kRoutePoints = 10;
constexpr double kRouteScaleMeters = 1000.0;
constexpr double kSimilarRoutes = 0.7;

double meters(const GeoPoint& a, const GeoPoint& b) {
  return static_cast<double>(geodesy::roundedVincentyMeters(a.latitude, a.longitude, b.latitude, b.longitude));
}

std::vector<const TrainingSessionWithTags*> withPositions(const std::vector<TrainingSessionWithTags>& sessions) {
  std::vector<const TrainingSessionWithTags*> kept;
  for (const auto& s : sessions)
    if (s.trainingSession.hasPositionSamples()) kept.push_back(&s);
  return kept;
}

// Mean over the points of `from` of the distance to the nearest point of `to`.
double directedMeanNearest(const std::vector<GeoPoint>& from, const std::vector<GeoPoint>& to) {
  double total = 0;
  for (const auto& p : from) {
    double nearest = std::numeric_limits<double>::infinity();
    for (const auto& q : to) nearest = std::min(nearest, meters(p, q));
    total += nearest;
  }
  return total / static_cast<double>(from.size());
}

double routeSimilarity(const std::vector<GeoPoint>& a, const std::vector<GeoPoint>& b) {
  const double distance = (directedMeanNearest(a, b) + directedMeanNearest(b, a)) / 2;
  return std::exp(-distance / kRouteScaleMeters);
}

}  // namespace

std::optional<GeoPoint> SessionDBScanner::startOfSessionOrDefault(const TrainingSession& session) {
  if (session.sessions.empty() || session.sessions.front().laps.empty()) return std::nullopt;
  const auto& positions = session.sessions.front().laps.front().positionSamples;
  if (positions.empty()) return std::nullopt;
  return positions.front().second;
}

DBScanResult SessionDBScanner::scan() const {
  DBScanResult result;
  const auto kept = withPositions(sessions_);
  if (kept.empty()) return result;

  // Points are identified by position: equal positions are one point, owned by the last session starting there.
  std::vector<GeoPoint> points;
  std::vector<size_t> identity;                          // point index -> index of its first equal point
  std::vector<const TrainingSessionWithTags*> ownerOf;   // by identity
  for (const auto* session : kept) {
    const auto start = startOfSessionOrDefault(session->trainingSession);
    if (!start) continue;
    size_t id = points.size();
    for (size_t i = 0; i < points.size(); ++i)
      if (points[i] == *start) {
        id = identity[i];
        break;
      }
    points.push_back(*start);
    identity.push_back(id);
    if (id == ownerOf.size()) ownerOf.push_back(nullptr);
    ownerOf[id] = session;
  }

  auto neighbourhood = [&](size_t p) {
    std::vector<size_t> out;
    for (size_t q = 0; q < points.size(); ++q)
      if (points[q] == points[p] || meters(points[p], points[q]) <= epsilon_) out.push_back(q);
    return out;
  };
  const size_t minPoints = minPoints_ < 0 ? 0 : static_cast<size_t>(minPoints_);
  std::vector<bool> visited(ownerOf.size(), false), clustered(ownerOf.size(), false);
  std::vector<std::vector<size_t>> clusters;
  for (size_t p = 0; p < points.size(); ++p) {
    if (visited[identity[p]]) continue;
    visited[identity[p]] = true;
    const auto neighbours = neighbourhood(p);
    if (neighbours.size() < minPoints) continue;  // may still join a cluster as a border point

    std::vector<size_t> cluster{identity[p]};
    clustered[identity[p]] = true;
    std::vector<size_t> queue = neighbours;
    std::set<size_t> queued;
    for (size_t q : queue) queued.insert(identity[q]);
    for (size_t i = 0; i < queue.size(); ++i) {
      const size_t q = queue[i];
      const size_t qi = identity[q];
      if (!visited[qi]) {
        visited[qi] = true;
        const auto more = neighbourhood(q);
        if (more.size() >= minPoints)
          for (size_t r : more)
            if (queued.insert(identity[r]).second) queue.push_back(r);
      }
      if (!clustered[qi]) {
        clustered[qi] = true;
        cluster.push_back(qi);
      }
    }
    clusters.push_back(std::move(cluster));
  }

  for (const auto& cluster : clusters) {
    std::vector<TrainingSessionWithTags> members;
    for (size_t id : cluster) members.push_back(*ownerOf[id]);
    result.clusters.push_back(std::move(members));
  }
  // Sessions with a start, in order; point p belongs to the p-th of them.
  size_t p = 0;
  for (const auto* session : kept) {
    if (!startOfSessionOrDefault(session->trainingSession)) continue;
    if (!clustered[identity[p++]]) result.noise.push_back(*session);
  }
  return result;
}

DBScanResult SessionDBScanner::scanUsingRouteSimilarity() const {
  DBScanResult result;
  std::vector<const TrainingSessionWithTags*> routed;
  std::vector<std::vector<GeoPoint>> routes;
  for (const auto* session : withPositions(sessions_)) {
    auto route = thinRoute(sessionRoutePoints(session->trainingSession), kRoutePoints);
    if (route.empty()) continue;
    routed.push_back(session);
    routes.push_back(std::move(route));
  }

  const size_t minPoints = minPoints_ < 0 ? 0 : static_cast<size_t>(minPoints_);
  std::vector<bool> assigned(routed.size(), false);
  for (size_t seed = 0; seed < routed.size(); ++seed) {
    if (assigned[seed]) continue;
    std::vector<size_t> group{seed};
    for (size_t other = 0; other < routed.size(); ++other) {
      if (assigned[other] || other == seed || *routed[other] == *routed[seed]) continue;
      if (routeSimilarity(routes[seed], routes[other]) >= kSimilarRoutes) group.push_back(other);
    }
    if (group.size() < minPoints) continue;
    std::vector<TrainingSessionWithTags> members;
    for (size_t i : group) {
      assigned[i] = true;
      members.push_back(*routed[i]);
    }
    result.clusters.push_back(std::move(members));
  }
  for (size_t i = 0; i < routed.size(); ++i)
    if (!assigned[i]) result.noise.push_back(*routed[i]);
  return result;
}

}  // namespace kestrun
