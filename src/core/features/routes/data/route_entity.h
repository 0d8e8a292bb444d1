#pragma once
// The route screens' and the matcher's names for the route table statements; each runs one statement of
// route_tables and neither logs nor catches.
#include <optional>
#include <string>
#include <vector>

#include "core/data/database/tables/route_tables.h"

namespace kestrun {

inline void insertSectionEffort(KestrunDatabase& db, const SectionEffort& effort) { upsertSectionEffort(db, effort); }
inline void insertRouteSection(KestrunDatabase& db, const RouteSection& section) { upsertRouteSection(db, section); }
inline void insertRouteSessionMatch(KestrunDatabase& db, const RouteSessionMatch& match) {
  upsertRouteSessionMatch(db, match);
}

inline std::vector<RouteSessionMatch> getMatchesForRoute(KestrunDatabase& db, const std::string& routeId) {
  return matchesOfRouteNewestFirst(db, routeId);
}
inline std::vector<RouteSection> getSectionsForRoute(KestrunDatabase& db, const std::string& routeId) {
  return sectionsOfRoute(db, routeId);
}
inline std::vector<SavedRoute> getAllSavedRoutes(KestrunDatabase& db) { return savedRoutesNewestFirst(db); }
inline std::optional<SavedRoute> getSavedRouteById(KestrunDatabase& db, const std::string& id) {
  return savedRouteById(db, id);
}
// Two routes may share a hash (a route saved twice from one session): the one saved first answers.
inline std::optional<SavedRoute> getSavedRouteByHash(KestrunDatabase& db, const std::string& routeHash) {
  return savedRouteByHash(db, routeHash);
}
// A session matched to two routes answers its newest match.
inline std::optional<RouteSessionMatch> getMatchForSession(KestrunDatabase& db, const std::string& sessionId) {
  return matchOfSession(db, sessionId);
}

}  // namespace kestrun
