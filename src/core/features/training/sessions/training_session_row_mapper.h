#pragma once
// The model of a recorded workout <-> its three row kinds (training_sessions, training_session_sessions,
// training_session_laps). Segment and lap ids are written in their stored form (session id, "::", model id).
#include <string>

#include "core/data/database/generated/training_tables.h"
#include "core/features/training/model/training_session.h"

namespace kestrun {

// The session row. device_id is the id of the session's device, or the placeholder row's id when the session
// has no device or its device has no id yet. Times are written as the session holds them; a session read
// from the store goes through sessionInStoredTime first (the save pipeline does).
TrainingSessionEntity fromModelSession(const TrainingSession& session);
// One segment row, owned by `sessionId` (not the segment's own sessionId field); the type is kept as given.
TrainingSessionSessionEntity fromModelSubSession(const TrainingSubSession& subSession, const std::string& sessionId);
// One lap row, owned by `sessionId`; the lap's type lower-cased.
SessionLap fromModelLap(const std::string& sessionId, const Lap& lap);

// One session row alone -> a session without segments, laps, device or samples, its times moved by the
// stored UTC offset. Throws StateError for a row without start_time, end_time or duration_seconds.
TrainingSession fromEntitySession(const TrainingSessionEntity& row);

// The session with every time the read moved (session, segment and lap times, every sample key) moved back
// by its storedTimeShift, and the mark cleared. A session without the mark comes back unchanged.
TrainingSession sessionInStoredTime(const TrainingSession& session);

}  // namespace kestrun
