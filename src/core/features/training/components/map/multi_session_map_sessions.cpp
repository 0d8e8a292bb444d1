#include "core/features/training/components/map/multi_session_map_sessions.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

#include "core/logging/kestrun_logger.h"

namespace kestrun {

std::vector<Lap> createLapsFromRoutePoints(const TrainingSessionWithRoute& answer) {
  std::vector<Lap> laps;
  const Duration duration = std::chrono::seconds(answer.durationSeconds.value_or(0));
  const int64_t span = answer.endTime.millisecondsSinceEpoch() - answer.startTime.millisecondsSinceEpoch();
  for (const auto& [key, points] : answer.routePoints) {
    Lap lap(key, answer.startTime, answer.endTime, duration);
    lap.subSessionId = "sub_" + answer.id;
    lap.sessionId = answer.id;
    lap.type = answer.type;
    const double n = static_cast<double>(points.size());
    const double step = points.empty() ? 1.0 : std::max(static_cast<double>(span) / n, 1.0);
    lap.positionSamples.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
      const auto offset = static_cast<int64_t>(std::llround(static_cast<double>(i) * step));
      lap.positionSamples.insert(answer.startTime.add(std::chrono::milliseconds(offset)), points[i]);
    }
    laps.push_back(std::move(lap));
  }
  return laps;
}

TrainingSessionWithTags toTrainingSessionWithTags(const TrainingSessionWithRoute& answer) {
  const Duration duration = std::chrono::seconds(answer.durationSeconds.value_or(0));
  TrainingSession session(answer.id, answer.type, answer.integration, answer.startTime, answer.startTime,
                          answer.endTime, duration);
  session.totalDistance = answer.totalDistance.value_or(0);
  session.distanceUnits = "m";
  session.durationUnits = "s";
  session.exerciseLoad = 0.0;
  TrainingSubSession segment("sub_" + answer.id, answer.startTime, answer.endTime, duration);
  segment.sessionId = answer.id;
  segment.type = answer.type;
  segment.laps = createLapsFromRoutePoints(answer);
  session.sessions.push_back(std::move(segment));
  return {std::move(session), answer.tags};
}

std::vector<TrainingSessionWithTags> toTrainingSessionsWithTags(const std::vector<TrainingSessionWithRoute>& answers) {
  std::vector<TrainingSessionWithTags> sessions;
  sessions.reserve(answers.size());
  for (const auto& answer : answers) {
    try {
      sessions.push_back(toTrainingSessionWithTags(answer));
    } catch (const std::exception& e) {
      getLogger().error(std::string("Error converting TrainingSessionWithRoute to TrainingSessionWithTags: ") + e.what());
    }
  }
  return sessions;
}

}  // namespace kestrun
