#include "core/features/training/components/map/session_route_adapter.h"

#include "core/ui_rules/color_utils.h"

namespace kestrun {
namespace {

std::vector<GeoPoint> lapPoints(const Lap& lap) {
  std::vector<GeoPoint> points;
  points.reserve(lap.positionSamples.size());
  for (const auto& [time, point] : lap.positionSamples) points.push_back(point);
  return points;
}

// Only the first lap of each segment is looked at, from the first segment on.
std::optional<GeoPoint> startPosition(const TrainingSession& session) {
  for (const auto& segment : session.sessions)
    if (!segment.laps.empty() && !segment.laps.front().positionSamples.empty())
      return segment.laps.front().positionSamples.front().second;
  return std::nullopt;
}

// Only the last lap of each segment, from the last segment back.
std::optional<GeoPoint> endPosition(const TrainingSession& session) {
  for (auto it = session.sessions.rbegin(); it != session.sessions.rend(); ++it)
    if (!it->laps.empty() && !it->laps.back().positionSamples.empty()) return it->laps.back().positionSamples.back().second;
  return std::nullopt;
}

}  // namespace

SessionRoute SessionRouteAdapter::toSessionRoute(const TrainingSessionWithTags& sessionWithTags) {
  const TrainingSession& s = sessionWithTags.trainingSession;
  SessionRoute route;
  route.sessionId = s.id;
  route.sportType = s.type;
  route.date = s.startTime;
  if (!s.notes.empty()) route.title = s.notes;
  route.distance = s.totalDistance;
  route.duration = s.duration;
  for (const auto& segment : s.sessions)
    for (const auto& lap : segment.laps) {
      if (lap.positionSamples.empty()) continue;
      auto points = lapPoints(lap);
      route.points.insert(route.points.end(), points.begin(), points.end());
      route.laps.push_back({std::move(points), lap.startTime, lap.endTime});
    }
  for (const auto& tag : sessionWithTags.tags) {
    SessionTagData data{tag.id, tag.displayName(), std::nullopt};
    if (!tag.color.empty()) data.color = parseColor(tag.color);
    route.tags.push_back(std::move(data));
  }
  route.startPosition = startPosition(s);
  route.endPosition = endPosition(s);
  return route;
}

std::vector<SessionRoute> SessionRouteAdapter::toSessionRoutes(const std::vector<TrainingSessionWithTags>& sessions) {
  std::vector<SessionRoute> routes;
  routes.reserve(sessions.size());
  for (const auto& s : sessions) routes.push_back(toSessionRoute(s));
  return routes;
}

}  // namespace kestrun
