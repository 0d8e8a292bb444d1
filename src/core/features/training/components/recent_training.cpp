#include "core/features/training/components/recent_training.h"

#include <cmath>

#include "core/features/training/model/training_session.h"

namespace kestrun {

TrainingCardData trainingCardDataFromSession(const TrainingSession& session) {
  TrainingCardData d;
  d.id = session.id;
  d.startTime = session.startTime;
  d.sportType = session.type;
  d.duration = session.duration;
  if (session.totalDistance > 0 && std::isfinite(session.totalDistance)) {
    // Sessions read from the store carry metres labelled "km", or in miles mode thousandths of a mile
    // labelled "mi" (metres × 0.621371): the label names the athlete's unit, not the value's.
    double metres = session.totalDistance;
    if (session.distanceUnits == "mi") metres /= 0.621371;
    d.distance = metres;
  }
  if (session.hrAverage >= 1) d.hrAverage = session.hrAverage;
  if (session.hrMax >= 1) d.hrMax = session.hrMax;
  if (session.caloriesTotal >= 1) d.calories = session.caloriesTotal;
  if (session.ascentTotal > 0) d.elevationGain = session.ascentTotal;
  if (!session.integration.empty()) d.integration = session.integration;
  return d;
}

std::optional<TrainingCardData> loadRecentTrainingCardData(const TrainingSessionsForRange& rangeQuery, const Clock& clock) {
  const DateTime now = clock.now();
  const std::vector<TrainingSession> sessions =
      rangeQuery(now.subtract(std::chrono::seconds(604800)), now.add(std::chrono::seconds(86400)), std::nullopt);
  const TrainingSession* newest = nullptr;
  for (const TrainingSession& s : sessions)
    if (!newest || s.startTime.isAfter(newest->startTime)) newest = &s;
  if (!newest) return std::nullopt;
  return trainingCardDataFromSession(*newest);
}

}  // namespace kestrun
