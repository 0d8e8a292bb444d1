#pragma once
// A stretch between two points of a saved route stored as a section with its distance and elevation gain,
// and the removal of a section from the route page.
#include <cstdint>
#include <string>
#include <vector>

#include "core/data/database/generated/routes_analytics_tables.h"
#include "core/features/routes/data/route_points_repository.h"

namespace kestrun {

class KestrunDatabase;
class UuidGenerator;

// An index outside the points fails with a RangeError and writes nothing; a store error reaches the caller.
// The id comes from the registered UUID generator (or `uuids` when given).
RouteSection createSection(KestrunDatabase& database, const std::string& routeId, const std::string& name,
                           const std::vector<RoutePoint>& points, int64_t startIndex, int64_t endIndex,
                           int64_t sortOrder, const UuidGenerator* uuids = nullptr);

}  // namespace kestrun
