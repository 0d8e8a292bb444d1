#include "core/features/routes/usecases/detect_sections_from_elevation.h"

#include <optional>

namespace kestrun {

namespace {

constexpr size_t kFewestPoints = 3;
constexpr double kShortestClimbMeters = 400;
constexpr double kLeastGainMeters = 20;
constexpr double kLeastGradePercent = 3;

}  // namespace

std::vector<DetectedSectionCandidate> detectClimbSections(const std::vector<RoutePoint>& points) {
  std::vector<DetectedSectionCandidate> candidates;
  if (points.size() < kFewestPoints) return candidates;
  std::optional<int64_t> start;
  double gain = 0, distance = 0;
  auto close = [&](int64_t end) {
    if (start && *start < end && distance >= kShortestClimbMeters && gain >= kLeastGainMeters &&
        gain / distance * 100 >= kLeastGradePercent)
      candidates.push_back({*start, end});
    start.reset();
    gain = 0;
    distance = 0;
  };
  for (size_t i = 1; i < points.size(); ++i) {
    const auto& a = points[i - 1];
    const auto& b = points[i];
    const auto previous = static_cast<int64_t>(i - 1);
    if (!a.distanceFromStart || !b.distanceFromStart || !a.elevation || !b.elevation) {
      close(previous);
      continue;
    }
    const double run = std::max(0.0, *b.distanceFromStart - *a.distanceFromStart);
    if (run == 0) continue;  // neither extends nor ends the climb
    const double rise = *b.elevation - *a.elevation;
    if (rise > 0) {
      if (!start) start = previous;
      gain += rise;
      distance += run;
    } else {
      close(previous);
    }
  }
  close(static_cast<int64_t>(points.size() - 1));
  return candidates;
}

}  // namespace kestrun
