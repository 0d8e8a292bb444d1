#include "core/features/training/analytics/climb_detection.h"

namespace kestrun::analytics {

std::string_view climbCategoryLabel(ClimbCategory category) {
  static constexpr std::string_view kLabels[] = {"Cat 4", "Cat 3", "Cat 2", "Cat 1", "HC"};
  return kLabels[static_cast<int>(category)];
}

double climbScore(double gainMeters, double lengthMeters) { return gainMeters * gainMeters / (lengthMeters * 10); }

ClimbCategory climbCategoryForScore(double score) {
  if (score > 16) return ClimbCategory::hc;
  if (score > 8) return ClimbCategory::cat1;
  if (score > 4) return ClimbCategory::cat2;
  if (score > 2) return ClimbCategory::cat3;
  return ClimbCategory::cat4;
}

std::vector<DetectedClimb> detectClimbs(const std::vector<ClimbPoint>& points) {
  std::vector<DetectedClimb> climbs;
  const size_t n = points.size();
  if (n < 2) return climbs;
  size_t i = 0;
  while (i < n - 1) {
    const ClimbPoint& start = points[i];
    double highest = start.elevation;
    size_t top = i;
    for (size_t j = i + 1; j < n; ++j) {
      if (points[j].elevation > highest) {
        highest = points[j].elevation;
        top = j;
      } else if (points[j].elevation < highest - kClimbEndDipMeters) {
        break;
      }
    }
    if (top == i) {
      ++i;
      continue;
    }
    const ClimbPoint& summit = points[top];
    const double length = summit.distance - start.distance;
    const double gain = summit.elevation - start.elevation;
    const double gradient = length > 0 ? gain / length * 100 : 0;
    if (length > 0 && gain >= kClimbMinimumGainMeters && gradient >= kClimbMinimumGradientPercent) {
      DetectedClimb climb;
      climb.length = length;
      climb.elevationGain = gain;
      climb.averageGradient = gradient;
      climb.category = climbCategoryForScore(climbScore(gain, length));
      climb.duration = summit.timestamp.difference(start.timestamp);
      const double hours = static_cast<double>(climb.duration.count() / 1000) / 3'600'000.0;
      if (hours > 0) climb.vam = gain / hours;
      climbs.push_back(climb);
    }
    i = top;
  }
  return climbs;
}

}  // namespace kestrun::analytics
