#pragma once
// The stored rows of one workout (session, sport segments, laps, device) plus its sample window ->
// a TrainingSession in the athlete's units and the workout's local time, with values missing from the
// rows filled from the series and zone totals summed from the laps.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/athlete/athlete_zones.h"
#include "core/data/database/generated/training_tables.h"
#include "core/features/training/model/session_lap_model_mapper.h"
#include "core/features/training/model/training_session.h"

namespace kestrun {

using SamplesMap = std::map<std::string, TrainingSamplesData>;

// Sorts the two row lists in place by start time. Throws StateError when the session row lacks its start,
// end or duration, or a lap row its start or end.
TrainingSession mapTrainingSessionFromEntities(const TrainingSessionEntity& session,
                                               std::vector<TrainingSessionSessionEntity>& segments,
                                               std::vector<SessionLap>& laps, const std::optional<Device>& device,
                                               const std::vector<HeartRateZone>& hrZones,
                                               const std::vector<PaceZone>& paceZones, bool miles,
                                               const SamplesMap* samplesMap = nullptr);

TrainingSubSession mapSubSessionFromEntity(const TrainingSessionSessionEntity& segment, std::vector<SessionLap> laps,
                                           const std::vector<HeartRateZone>& hrZones,
                                           const std::vector<PaceZone>& paceZones, const SamplesMap* samplesMap,
                                           const std::string& sessionId, bool miles, int64_t offsetSeconds);

// Average and maximum pace of a session or a segment from the merged series and the stored average.
struct PaceSummary {
  double average = 0;
  double max = 0;
};
// Session: the pace series when it has samples (maximum = the fastest non-zero pace); else the stored
// average when set and not 0, or when there is no speed; else paces from the speed series (maximum = the
// smallest). Speeds are miles per hour in miles mode, giving seconds per mile.
PaceSummary sessionPaceRule(const RealSeries& pace, const RealSeries& speed, const std::optional<double>& storedAverage,
                            bool miles);
// Segment: as the session without the pace series, the maximum being the slowest derived pace.
PaceSummary segmentPaceRule(const RealSeries& speed, const std::optional<double>& storedAverage, bool miles);

// The record with everything a miles read converted put back in stored units (metres, metres per second,
// seconds per kilometre) and the marks cleared; each of the session, its segments and their laps follows
// its own mark, so unmarked parts (a fresh import) come back unchanged.
TrainingSubSession subSessionInStoredUnits(TrainingSubSession segment);
TrainingSession sessionInStoredUnits(TrainingSession session);

// The device of a `devices` row, its six values unchanged.
Device toModel(const DeviceEntity& row);

}  // namespace kestrun
