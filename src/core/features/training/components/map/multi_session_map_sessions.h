#pragma once
// The answers of the map's query turned into the minimal sessions the map reads: positions go into laps,
// because the route adapter, the route hash and the scanner read positions from segment, lap and series.
#include <vector>

#include "core/features/training/model/training_session_with_route.h"

namespace kestrun {

// One lap per route-point entry. Point i gets the time start + round(i × step) ms with
// step = max(span ÷ n, 1) ms, so that a session shorter (in milliseconds) than its point count keeps
// every point instead of collapsing them onto a few times.
std::vector<Lap> createLapsFromRoutePoints(const TrainingSessionWithRoute& answer);
TrainingSessionWithTags toTrainingSessionWithTags(const TrainingSessionWithRoute& answer);

// Converts each answer; one that fails is logged and skipped.
std::vector<TrainingSessionWithTags> toTrainingSessionsWithTags(const std::vector<TrainingSessionWithRoute>& answers);

}  // namespace kestrun
