#pragma once
// Climb-like stretches of a route's elevation profile: runs of consecutive rising segments of at least
// 400 m, 20 m of gain and a 3 % average grade. No smoothing, so candidates never overlap.
#include <cstdint>
#include <vector>

#include "core/features/routes/data/route_points_repository.h"

namespace kestrun {

struct DetectedSectionCandidate {
  int64_t startIndex = 0;
  int64_t endIndex = 0;
  bool operator==(const DetectedSectionCandidate&) const = default;
};

// In route order; empty for fewer than 3 points.
std::vector<DetectedSectionCandidate> detectClimbSections(const std::vector<RoutePoint>& points);

}  // namespace kestrun
