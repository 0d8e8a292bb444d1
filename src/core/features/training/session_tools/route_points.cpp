#include "core/features/training/session_tools/route_points.h"

namespace kestrun {

std::vector<GeoPoint> sessionRoutePoints(const TrainingSession& session) {
  std::vector<GeoPoint> points;
  for (const auto& sub : session.sessions)
    for (const auto& lap : sub.laps)
      for (const auto& [t, p] : lap.positionSamples) points.push_back(p);
  return points;
}

std::vector<GeoPoint> thinRoute(const std::vector<GeoPoint>& points, size_t maxPoints) {
  const size_t n = points.size();
  if (n <= maxPoints) return points;
  std::vector<GeoPoint> out;
  out.reserve(maxPoints);
  for (size_t i = 0; i < maxPoints; ++i) out.push_back(points[i * n / maxPoints]);
  return out;
}

}  // namespace kestrun
