#pragma once
// Cutting a session to a time window, for the trim preview and the trim command.
#include "core/features/training/model/training_session.h"

namespace kestrun {

// A copy of `session` cut to [start, end]: segments and laps that overlap the window (touching counts) are
// kept, the outermost segments clamped to the window and each segment's outermost laps to the segment; the
// heart-rate, power, distance, speed, altitude, cadence
// and position series keep only samples inside it (both ends included), and the averages, maxima and total
// distances are recomputed from what is left. Laps' averages roll up to segments, segments' to the session,
// as plain means. Everything else is copied unchanged. `start` should not be after `end`.
TrainingSession trimTrainingSession(const TrainingSession& session, const DateTime& start, const DateTime& end);

}  // namespace kestrun
