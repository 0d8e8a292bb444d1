#pragma once
// The data of the multi-session map: stored sessions that have positions, newest first, with their
// route, tags, route key and the columns the filters need, filtered like every other row list.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/data/result.h"
#include "core/features/training/model/training_session_with_route.h"
#include "core/widget_spec/kestrun_filter.h"

namespace kestrun {

class KestrunDatabase;

// Sessions starting between start and end (both included) that have at least one sport segment and
// position samples. The limit counts rows before those without positions are dropped. A failed query or
// position load is a failure (with its text), never an empty list.
Result<std::vector<TrainingSessionWithRoute>> getSessionsWithRoutesForMap(KestrunDatabase& database,
                                                                         const DateTime& start, const DateTime& end,
                                                                         const std::vector<KestrunFilter>& filters,
                                                                         std::optional<int64_t> limit = std::nullopt);

// The query proper; throws on failure.
std::vector<TrainingSessionWithRoute> querySessionsWithRoutes(KestrunDatabase& database, const DateTime& start,
                                                              const DateTime& end,
                                                              const std::vector<KestrunFilter>& filters,
                                                              std::optional<int64_t> limit = std::nullopt);

// The records with their tags attached; on a failed tag load, logged, the records unchanged.
std::vector<TrainingSessionWithRoute> fetchTagsForRouteSessions(KestrunDatabase& database,
                                                                std::vector<TrainingSessionWithRoute> sessions);

// Session id to its positions in time order, for the ids that have any. Empty without a ready sample
// store; throws when the load fails.
std::map<std::string, std::vector<GeoPoint>> fetchPositionsBySession(const std::vector<std::string>& sessionIds);

}  // namespace kestrun
