#include "core/data/database/tables/route_tables.h"

#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/sql_lists.h"

namespace kestrun {

void upsertSavedRoute(KestrunDatabase& db, const SavedRoute& route) { db.savedRoutes().upsert(route.toCompanion()); }
void upsertRouteSection(KestrunDatabase& db, const RouteSection& section) {
  db.routeSections().upsert(section.toCompanion());
}
void upsertSectionEffort(KestrunDatabase& db, const SectionEffort& effort) {
  db.sectionEfforts().upsert(effort.toCompanion());
}
void upsertRouteSessionMatch(KestrunDatabase& db, const RouteSessionMatch& match) {
  db.routeSessionMatches().upsert(match.toCompanion());
}
void upsertRoutePlan(KestrunDatabase& db, const RoutePlanEntity& plan) {
  db.routePlanEntities().upsert(plan.toCompanion());
}

std::vector<SavedRoute> savedRoutesNewestFirst(KestrunDatabase& db) {
  return db.savedRoutes().select("ORDER BY created_at DESC");
}

std::optional<SavedRoute> savedRouteById(KestrunDatabase& db, const std::string& id) {
  return db.savedRoutes().selectFirst("WHERE id = ?", {id});
}

std::optional<SavedRoute> savedRouteByHash(KestrunDatabase& db, const std::string& routeHash) {
  return db.savedRoutes().selectFirst("WHERE route_hash = ? ORDER BY created_at, rowid", {routeHash});
}

std::vector<RouteSection> sectionsOfRoute(KestrunDatabase& db, const std::string& routeId) {
  return db.routeSections().select("WHERE route_id = ? ORDER BY sort_order", {routeId});
}

bool deleteRouteSection(KestrunDatabase& db, const std::string& id) {
  return db.routeSections().deleteWhere("id = ?", {id}) > 0;
}

bool deleteSectionWithEfforts(KestrunDatabase& db, const std::string& id) {
  return db.transaction([&] {
    db.sectionEfforts().deleteWhere("section_id = ?", {id});
    return deleteRouteSection(db, id);
  });
}

size_t rerankSectionEfforts(KestrunDatabase& db, const std::string& sectionId) {
  return db.transaction([&] {
    auto efforts = effortsOfSection(db, sectionId);
    for (size_t place = 0; place < efforts.size(); ++place) {
      auto& effort = efforts[place];
      effort.isPersonalBest = place == 0;
      effort.prRank = place < 3 ? std::optional<int64_t>(static_cast<int64_t>(place + 1)) : std::nullopt;
      upsertSectionEffort(db, effort);
    }
    return efforts.size();
  });
}

std::vector<SectionEffort> effortsOfSection(KestrunDatabase& db, const std::string& sectionId) {
  return db.sectionEfforts().select("WHERE section_id = ? ORDER BY duration_seconds", {sectionId});
}

std::optional<SectionEffort> effortOfSectionAndSession(KestrunDatabase& db, const std::string& sectionId,
                                                       const std::string& sessionId) {
  return db.sectionEfforts().selectFirst("WHERE section_id = ? AND session_id = ?", {sectionId, sessionId});
}

std::vector<SectionEffort> effortsOfSessionOverSections(KestrunDatabase& db, const std::string& sessionId,
                                                        const std::vector<std::string>& sectionIds) {
  sql::Args args{sessionId};
  for (const auto& id : sectionIds) args.emplace_back(id);
  return db.sectionEfforts().select(
      "WHERE session_id = ? AND section_id IN " + placeholders(sectionIds.size()) +
          " ORDER BY section_id, duration_seconds",
      args);
}

std::optional<RouteSessionMatch> matchOfSession(KestrunDatabase& db, const std::string& sessionId) {
  return db.routeSessionMatches().selectFirst("WHERE session_id = ? ORDER BY matched_at DESC", {sessionId});
}

std::vector<RouteSessionMatch> matchesOfRouteNewestFirst(KestrunDatabase& db, const std::string& routeId) {
  return db.routeSessionMatches().select("WHERE route_id = ? ORDER BY matched_at DESC", {routeId});
}

std::vector<RoutePlanEntity> routePlans(KestrunDatabase& db) {
  return db.routePlanEntities().select("ORDER BY start_date DESC, id ASC");
}

std::vector<RoutePlanEntity> routePlansOfRoute(KestrunDatabase& db, const std::string& routeId) {
  return db.routePlanEntities().select("WHERE route_id = ? ORDER BY start_date DESC, id ASC", {routeId});
}

bool deleteRoutePlan(KestrunDatabase& db, const std::string& id) {
  return db.routePlanEntities().deleteWhere("id = ?", {id}) > 0;
}

RoutePlanFocus routePlanFocusFromName(std::string_view name) {
  if (name == "endurance") return RoutePlanFocus::endurance;
  if (name == "practice") return RoutePlanFocus::practice;
  return RoutePlanFocus::exploration;
}

std::string_view toName(RoutePlanFocus focus) {
  switch (focus) {
    case RoutePlanFocus::endurance:
      return "endurance";
    case RoutePlanFocus::practice:
      return "practice";
    case RoutePlanFocus::exploration:
      break;
  }
  return "exploration";
}

}  // namespace kestrun
