#pragma once
// Writes and reads of one recorded session across its tables: the session row, its segment and lap rows
// and its further-device links. Segment and lap rows carry stored ids (stored_row_ids.h); the row
// builders of the save pipeline make them.
#include <optional>
#include <string>
#include <vector>

#include "core/data/database/generated/training_tables.h"
#include "core/data/database/sqlite/pooled_database.h"

namespace kestrun {

class KestrunDatabase;

// In one transaction: delete the rows of the session's id from training_sessions, then its segment and
// lap rows; insert the session row, the segment rows and the lap rows with `mode` (INSERT OR REPLACE when
// overriding, else INSERT OR IGNORE). A failure rolls everything back. Deleting the session row removes
// its device links and power best efforts by cascade.
void saveTrainingSessionRows(KestrunDatabase& db, const TrainingSessionEntity& session,
                             const std::vector<TrainingSessionSessionEntity>& segments,
                             const std::vector<SessionLap>& laps, sql::InsertMode mode);

// In one transaction: the session row, then its segment rows, then its lap rows. Device links and power
// best efforts go by cascade; section efforts, route matches, session links and race results stay.
void deleteTrainingSession(KestrunDatabase& db, const std::string& sessionId);

// Replaces the further-device links of a session: deletes its rows, then inserts each link with
// INSERT OR IGNORE (a second link of the same device is dropped).
void replaceSessionDeviceLinks(KestrunDatabase& db, const std::string& sessionId,
                               const std::vector<TrainingSessionDeviceEntity>& links);

// Sets zone_revision_id to NULL on every session that names the revision (before the revision goes).
int64_t clearZoneRevisionFromSessions(KestrunDatabase& db, const std::string& revisionId);

std::optional<TrainingSessionEntity> trainingSessionById(KestrunDatabase& db, const std::string& id);
std::vector<TrainingSessionSessionEntity> segmentRowsOfSession(KestrunDatabase& db, const std::string& sessionId);
std::vector<SessionLap> lapRowsOfSession(KestrunDatabase& db, const std::string& sessionId);
std::vector<TrainingSessionDeviceEntity> deviceLinksOfSession(KestrunDatabase& db, const std::string& sessionId);

// The same lap with another sub_session_id (every other member kept).
SessionLap withSubSessionId(SessionLap lap, std::string subSessionId);

}  // namespace kestrun
