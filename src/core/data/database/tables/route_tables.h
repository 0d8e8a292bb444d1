#pragma once
// Saved routes, their sections and section efforts, route matches and route plans.
#include <optional>
#include <string>
#include <vector>

#include "core/data/database/generated/routes_analytics_tables.h"

namespace kestrun {

class KestrunDatabase;

// Every write stores the whole row: insert, or on a conflict of the primary key update every column
// (a null given for a nullable column clears it).
void upsertSavedRoute(KestrunDatabase& db, const SavedRoute& route);
void upsertRouteSection(KestrunDatabase& db, const RouteSection& section);
void upsertSectionEffort(KestrunDatabase& db, const SectionEffort& effort);
void upsertRouteSessionMatch(KestrunDatabase& db, const RouteSessionMatch& match);
void upsertRoutePlan(KestrunDatabase& db, const RoutePlanEntity& plan);

std::vector<SavedRoute> savedRoutesNewestFirst(KestrunDatabase& db);
std::optional<SavedRoute> savedRouteById(KestrunDatabase& db, const std::string& id);
// The hash is not unique; with several routes the one saved first answers.
std::optional<SavedRoute> savedRouteByHash(KestrunDatabase& db, const std::string& routeHash);

std::vector<RouteSection> sectionsOfRoute(KestrunDatabase& db, const std::string& routeId);
// Fails with the foreign-key error while the section has efforts.
bool deleteRouteSection(KestrunDatabase& db, const std::string& id);
// The section's efforts and then its row, in one transaction; false when no such section exists.
bool deleteSectionWithEfforts(KestrunDatabase& db, const std::string& id);

std::vector<SectionEffort> effortsOfSection(KestrunDatabase& db, const std::string& sectionId);
std::optional<SectionEffort> effortOfSectionAndSession(KestrunDatabase& db, const std::string& sectionId,
                                                       const std::string& sessionId);
// Writes every effort of the section back with its place by duration: the fastest is the personal best, the
// three fastest carry ranks 1 to 3 and the rest none. Efforts of equal duration keep the store's order.
// Answers the number of efforts ranked.
size_t rerankSectionEfforts(KestrunDatabase& db, const std::string& sectionId);
std::vector<SectionEffort> effortsOfSessionOverSections(KestrunDatabase& db, const std::string& sessionId,
                                                        const std::vector<std::string>& sectionIds);

// A session may match several routes; the newest match answers.
std::optional<RouteSessionMatch> matchOfSession(KestrunDatabase& db, const std::string& sessionId);
std::vector<RouteSessionMatch> matchesOfRouteNewestFirst(KestrunDatabase& db, const std::string& routeId);

// Ordered by start_date descending, then id.
std::vector<RoutePlanEntity> routePlans(KestrunDatabase& db);
std::vector<RoutePlanEntity> routePlansOfRoute(KestrunDatabase& db, const std::string& routeId);
bool deleteRoutePlan(KestrunDatabase& db, const std::string& id);

// A stored focus name that is none of the three reads as exploration.
enum class RoutePlanFocus { exploration, endurance, practice };
RoutePlanFocus routePlanFocusFromName(std::string_view name);
std::string_view toName(RoutePlanFocus focus);

}  // namespace kestrun
