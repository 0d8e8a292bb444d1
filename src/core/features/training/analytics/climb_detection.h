#pragma once
// Sustained climbs from distance and altitude: a climb ends at the first dip of more than 10 m below its
// highest point, and counts with at least 300 m gain at 3 % or more.
#include <optional>
#include <string_view>
#include <vector>

#include "core/kernel/date_time.h"

namespace kestrun::analytics {

struct ClimbPoint {
  double distance = 0;   // cumulative metres
  double elevation = 0;  // metres
  DateTime timestamp;
};

enum class ClimbCategory { cat4, cat3, cat2, cat1, hc };

std::string_view climbCategoryLabel(ClimbCategory category);  // "Cat 4" … "HC"

struct DetectedClimb {
  double length = 0;
  double elevationGain = 0;
  double averageGradient = 0;  // percent
  ClimbCategory category = ClimbCategory::cat4;
  std::optional<double> vam;  // metres per hour
  Duration duration{};
};

inline constexpr double kClimbEndDipMeters = 10;
inline constexpr double kClimbMinimumGainMeters = 300;
inline constexpr double kClimbMinimumGradientPercent = 3;

// gain² / (length · 10), the same as gain · gradient% / 1000.
double climbScore(double gainMeters, double lengthMeters);
ClimbCategory climbCategoryForScore(double score);

// Points in time order.
std::vector<DetectedClimb> detectClimbs(const std::vector<ClimbPoint>& points);

}  // namespace kestrun::analytics
