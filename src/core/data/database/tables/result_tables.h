#pragma once
// Session links, power best efforts and race results: the table operations their users rely on.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/data/database/generated/planning_tables.h"
#include "core/data/database/generated/routes_analytics_tables.h"

namespace kestrun {

class KestrunDatabase;

// Session links.
void insertSessionLink(KestrunDatabase& db, const SessionLinkEntity& link);
std::vector<SessionLinkEntity> sessionLinksOfTrainingSession(KestrunDatabase& db, const std::string& trainingSessionId);
std::vector<SessionLinkEntity> sessionLinksOfPlannedSession(KestrunDatabase& db, const std::string& plannedSessionId);
int64_t countSessionLinksOfTrainingSession(KestrunDatabase& db, const std::string& trainingSessionId);
int64_t countSessionLinksOfPlannedSession(KestrunDatabase& db, const std::string& plannedSessionId);
bool deleteSessionLink(KestrunDatabase& db, const std::string& id);  // true when a row went

// Power best efforts. The replacement runs in one transaction: the session's rows go, then the new ones
// come in one batch, each replacing what it collides with on the key or the unique key.
void replaceSessionPowerBestEfforts(KestrunDatabase& db, const std::string& sessionId,
                                    const std::vector<PowerBestEffort>& efforts);
// Efforts of a sport whose session started in [from, to).
std::vector<PowerBestEffort> powerBestEffortsForSport(KestrunDatabase& db, const std::string& sportType,
                                                      const DateTime& from, const DateTime& to);
std::vector<PowerBestEffort> powerBestEffortsForDuration(KestrunDatabase& db, int64_t durationSeconds);
std::vector<PowerBestEffort> powerBestEffortsOfSession(KestrunDatabase& db, const std::string& sessionId);

// Race results.
void upsertRaceResult(KestrunDatabase& db, const RaceResultEntity& result);
std::vector<RaceResultEntity> raceResultsNewestFirst(KestrunDatabase& db);
bool deleteRaceResult(KestrunDatabase& db, const std::string& id);
// Delivers the list now and again after every write to race_results (on the writing thread) until
// unwatched or the database closes. Answers the subscription id for tableUpdates().unsubscribe.
int watchRaceResults(KestrunDatabase& db, std::function<void(const std::vector<RaceResultEntity>&)> listener);

}  // namespace kestrun
