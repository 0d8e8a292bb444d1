#pragma once
// A session's route as a plain list of points, and its evenly thinned form for cheap route comparisons.
#include <cstddef>
#include <vector>

#include "core/features/training/model/training_session.h"

namespace kestrun {

// Every position sample of every lap of every segment, in order (repeats kept).
std::vector<GeoPoint> sessionRoutePoints(const TrainingSession& session);

// At most `maxPoints` points: a short route whole, a longer one of n points at indexes floor(i × n ÷ maxPoints).
std::vector<GeoPoint> thinRoute(const std::vector<GeoPoint>& points, size_t maxPoints);

}  // namespace kestrun
