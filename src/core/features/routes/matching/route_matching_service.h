#pragma once
// The routes subsystem's answer to the save pipeline: matching a stored session to a saved route, recording
// the match and timing the session over the route's sections.
#include "core/features/training/sessions/route_matching.h"

namespace kestrun {

class RouteMatchingService final : public RouteMatching {
 public:
  std::optional<RouteSessionMatch> getMatchForSession(KestrunDatabase& database,
                                                      const std::string& sessionId) override;
  std::optional<RouteMatch> matchSessionToRoutes(KestrunDatabase& database, AbstractDuckDbService& store,
                                                 const TrainingSession& session) override;
  void insertRouteSessionMatch(KestrunDatabase& database, const RouteSessionMatch& match) override;
  void computeSectionEffortsForMatch(KestrunDatabase& database, const std::string& routeId,
                                     const TrainingSession& session, const UuidGenerator& uuids) override;
};

}  // namespace kestrun
