#pragma once
// Thin adapters from the session model to the pure analytics: each gathers a session's series and hands
// them on, so the computations stay testable on plain vectors.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/features/training/analytics/climb_detection.h"
#include "core/features/training/analytics/efficiency_calculator.h"
#include "core/features/training/analytics/sample_series.h"
#include "core/features/training/analytics/training_load_calculator.h"
#include "core/features/training/model/sample_series.h"

namespace kestrun {
struct Lap;
struct TrainingSession;
}  // namespace kestrun

namespace kestrun::analytics {

TimedSeries toTimedSeries(const RealSeries& series);
TimedSeries toTimedSeries(const IntSeries& series);
RealSeries toRealSeries(const TimedSeries& series);

TimedSeries calculateEffortForLap(const Lap& lap, const EffortSettings& settings);
// A copy whose every lap carries its effort series; on any error the session comes back unchanged and
// the error is logged.
TrainingSession calculateEffortForSession(const TrainingSession& session, const EffortSettings& settings);
double getTotalEffortForSession(const TrainingSession& session);
// Normalised power over the union of all laps' power samples.
std::optional<double> sessionNormalizedPower(const TrainingSession& session);

std::vector<DetectedClimb> detectSessionClimbs(const TrainingSession& session);

std::optional<EfficiencyMetrics> computeEfficiencyMetricsForSession(const TrainingSession& session);

// Power per sport key in the order the keys are met; at a shared time the larger value stays.
std::vector<std::pair<std::string, TimedSeries>> extractPowerSamplesBySport(const TrainingSession& session);

// Heart rate (bpm) and pace (s/km) merged over all laps; the later lap's value stands at a shared time.
struct CapacitySessionSeries {
  TimedSeries heartRate;
  TimedSeries pace;
};
CapacitySessionSeries mergeCapacitySeries(const TrainingSession& session);

}  // namespace kestrun::analytics
