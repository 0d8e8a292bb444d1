#include "core/data/database/tables/result_tables.h"

#include "core/data/database/kestrun_database.h"

namespace kestrun {

void insertSessionLink(KestrunDatabase& db, const SessionLinkEntity& link) {
  db.sessionLinks().insert(link.toCompanion());
}

std::vector<SessionLinkEntity> sessionLinksOfTrainingSession(KestrunDatabase& db, const std::string& trainingSessionId) {
  return db.sessionLinks().select("WHERE training_session_id = ?", {trainingSessionId});
}

std::vector<SessionLinkEntity> sessionLinksOfPlannedSession(KestrunDatabase& db, const std::string& plannedSessionId) {
  return db.sessionLinks().select("WHERE planned_session_id = ?", {plannedSessionId});
}

int64_t countSessionLinksOfTrainingSession(KestrunDatabase& db, const std::string& trainingSessionId) {
  return db.sessionLinks().count("training_session_id = ?", {trainingSessionId});
}

int64_t countSessionLinksOfPlannedSession(KestrunDatabase& db, const std::string& plannedSessionId) {
  return db.sessionLinks().count("planned_session_id = ?", {plannedSessionId});
}

bool deleteSessionLink(KestrunDatabase& db, const std::string& id) {
  return db.sessionLinks().deleteWhere("id = ?", {id}) > 0;
}

void replaceSessionPowerBestEfforts(KestrunDatabase& db, const std::string& sessionId,
                                    const std::vector<PowerBestEffort>& efforts) {
  db.transaction([&] {
    db.powerBestEfforts().deleteWhere("session_id = ?", {sessionId});
    for (const auto& effort : efforts) db.powerBestEfforts().insertRecord(effort, sql::InsertMode::insertOrReplace);
  });
}

std::vector<PowerBestEffort> powerBestEffortsForSport(KestrunDatabase& db, const std::string& sportType,
                                                      const DateTime& from, const DateTime& to) {
  return db.powerBestEfforts().select(
      "WHERE sport_type = ? AND session_start_at >= ? AND session_start_at < ? ORDER BY session_start_at",
      {sportType, sql::toSql(from), sql::toSql(to)});
}

std::vector<PowerBestEffort> powerBestEffortsForDuration(KestrunDatabase& db, int64_t durationSeconds) {
  return db.powerBestEfforts().select("WHERE duration_seconds = ?", {durationSeconds});
}

std::vector<PowerBestEffort> powerBestEffortsOfSession(KestrunDatabase& db, const std::string& sessionId) {
  return db.powerBestEfforts().select("WHERE session_id = ? ORDER BY sport_type, duration_seconds", {sessionId});
}

void upsertRaceResult(KestrunDatabase& db, const RaceResultEntity& result) {
  db.raceResults().upsert(result.toCompanion());
}

std::vector<RaceResultEntity> raceResultsNewestFirst(KestrunDatabase& db) {
  return db.raceResults().select("ORDER BY date DESC");
}

bool deleteRaceResult(KestrunDatabase& db, const std::string& id) {
  return db.raceResults().deleteWhere("id = ?", {id}) > 0;
}

int watchRaceResults(KestrunDatabase& db, std::function<void(const std::vector<RaceResultEntity>&)> listener) {
  listener(raceResultsNewestFirst(db));
  return db.tableUpdates().subscribe([&db, listener](const sql::TableSet& tables) {
    if (tables.count("race_results")) listener(raceResultsNewestFirst(db));
  });
}

}  // namespace kestrun
