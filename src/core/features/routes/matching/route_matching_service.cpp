#include "core/features/routes/matching/route_matching_service.h"

#include "core/features/routes/data/route_entity.h"
#include "core/features/routes/matching/route_matcher.h"
#include "core/features/routes/matching/section_matcher.h"

namespace kestrun {

std::optional<RouteSessionMatch> RouteMatchingService::getMatchForSession(KestrunDatabase& database,
                                                                          const std::string& sessionId) {
  return kestrun::getMatchForSession(database, sessionId);
}

std::optional<RouteMatch> RouteMatchingService::matchSessionToRoutes(KestrunDatabase& database,
                                                                     AbstractDuckDbService& store,
                                                                     const TrainingSession& session) {
  return kestrun::matchSessionToRoutes(database, store, session);
}

void RouteMatchingService::insertRouteSessionMatch(KestrunDatabase& database, const RouteSessionMatch& match) {
  kestrun::insertRouteSessionMatch(database, match);
}

void RouteMatchingService::computeSectionEffortsForMatch(KestrunDatabase& database, const std::string& routeId,
                                                         const TrainingSession& session,
                                                         const UuidGenerator& uuids) {
  kestrun::computeSectionEffortsForMatch(database, routeId, session, uuids);
}

}  // namespace kestrun
