#include "core/data/database/tables/training_session_tables.h"

#include "core/data/database/kestrun_database.h"

namespace kestrun {

namespace {
void deleteSessionRows(KestrunDatabase& db, const std::string& sessionId) {
  db.trainingSessions().deleteWhere("id = ?", {sessionId});
  db.trainingSessionSessions().deleteWhere("session_id = ?", {sessionId});
  db.trainingSessionLaps().deleteWhere("session_id = ?", {sessionId});
}
}  // namespace

void saveTrainingSessionRows(KestrunDatabase& db, const TrainingSessionEntity& session,
                             const std::vector<TrainingSessionSessionEntity>& segments,
                             const std::vector<SessionLap>& laps, sql::InsertMode mode) {
  db.transaction([&] {
    deleteSessionRows(db, session.id);
    db.trainingSessions().insertRecord(session, mode);
    for (const auto& segment : segments) db.trainingSessionSessions().insertRecord(segment, mode);
    for (const auto& lap : laps) db.trainingSessionLaps().insertRecord(lap, mode);
  });
}

void deleteTrainingSession(KestrunDatabase& db, const std::string& sessionId) {
  db.transaction([&] { deleteSessionRows(db, sessionId); });
}

void replaceSessionDeviceLinks(KestrunDatabase& db, const std::string& sessionId,
                               const std::vector<TrainingSessionDeviceEntity>& links) {
  db.trainingSessionDevices().deleteWhere("session_id = ?", {sessionId});
  for (const auto& link : links) db.trainingSessionDevices().insertRecord(link, sql::InsertMode::insertOrIgnore);
}

int64_t clearZoneRevisionFromSessions(KestrunDatabase& db, const std::string& revisionId) {
  TrainingSessionsCompanion clear;
  clear.zoneRevisionId = std::nullopt;
  return db.trainingSessions().update(clear, "zone_revision_id = ?", {revisionId});
}

std::optional<TrainingSessionEntity> trainingSessionById(KestrunDatabase& db, const std::string& id) {
  return db.trainingSessions().selectFirst("WHERE id = ?", {id});
}

std::vector<TrainingSessionSessionEntity> segmentRowsOfSession(KestrunDatabase& db, const std::string& sessionId) {
  return db.trainingSessionSessions().select("WHERE session_id = ? ORDER BY start_time, id", {sessionId});
}

std::vector<SessionLap> lapRowsOfSession(KestrunDatabase& db, const std::string& sessionId) {
  return db.trainingSessionLaps().select("WHERE session_id = ? ORDER BY start_time, id", {sessionId});
}

std::vector<TrainingSessionDeviceEntity> deviceLinksOfSession(KestrunDatabase& db, const std::string& sessionId) {
  return db.trainingSessionDevices().select("WHERE session_id = ? ORDER BY device_id", {sessionId});
}

SessionLap withSubSessionId(SessionLap lap, std::string subSessionId) {
  lap.subSessionId = std::move(subSessionId);
  return lap;
}

}  // namespace kestrun
