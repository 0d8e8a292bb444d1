#pragma once
// What the save pipeline needs from the routes subsystem: the stored match of a session, the search for the
// best matching saved route, storing a match and computing the section efforts of a new match. The routes
// subsystem registers its implementation under RouteMatching; without one the pipeline skips matching.
#include <memory>
#include <optional>
#include <string>

#include "core/data/database/generated/routes_analytics_tables.h"

namespace kestrun {

class AbstractDuckDbService;
class KestrunDatabase;
class UuidGenerator;
struct TrainingSession;

// The best route for a session's track.
struct RouteMatch {
  std::string routeId;
  std::string routeName;
  double similarity = 0;
  bool operator==(const RouteMatch&) const = default;
};

class RouteMatching {
 public:
  virtual ~RouteMatching() = default;
  virtual std::optional<RouteSessionMatch> getMatchForSession(KestrunDatabase& database,
                                                              const std::string& sessionId) = 0;
  virtual std::optional<RouteMatch> matchSessionToRoutes(KestrunDatabase& database, AbstractDuckDbService& store,
                                                         const TrainingSession& session) = 0;
  virtual void insertRouteSessionMatch(KestrunDatabase& database, const RouteSessionMatch& match) = 0;
  virtual void computeSectionEffortsForMatch(KestrunDatabase& database, const std::string& routeId,
                                             const TrainingSession& session, const UuidGenerator& uuids) = 0;
};

}  // namespace kestrun
