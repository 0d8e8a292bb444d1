#pragma once
// Small builders for the map tests: sessions whose laps hold given positions, one per second.
#include <string>
#include <vector>

#include "core/features/training/model/training_session_with_route.h"

namespace kestrun::maps_test {

constexpr int64_t kT0 = 1710496800;  // 2024-03-15T10:00:00Z

inline DateTime at(int64_t secondsAfterT0) { return DateTime::fromSecondsSinceEpoch(kT0 + secondsAfterT0, true); }

inline Lap routeLap(const std::string& id, int64_t from, const std::vector<GeoPoint>& points) {
  Lap l(id, at(from), at(from + static_cast<int64_t>(points.size())), std::chrono::seconds(points.size()));
  for (size_t i = 0; i < points.size(); ++i) l.positionSamples.insert(at(from + static_cast<int64_t>(i)), points[i]);
  return l;
}

inline TrainingSession sessionWithLaps(const std::string& id, std::vector<std::vector<Lap>> segments,
                                       const std::string& type = "running") {
  TrainingSession s(id, type, "garmin", at(0), at(0), at(3600), std::chrono::seconds(3600));
  int k = 0;
  for (auto& laps : segments) {
    TrainingSubSession seg("seg-" + id + "-" + std::to_string(k++), at(0), at(3600), std::chrono::seconds(3600));
    seg.laps = std::move(laps);
    s.sessions.push_back(std::move(seg));
  }
  return s;
}

// A straight line of n points going north-east from (lat, lng).
inline std::vector<GeoPoint> line(double lat, double lng, int n, double step = 0.0005) {
  std::vector<GeoPoint> points;
  for (int i = 0; i < n; ++i) points.push_back({lat + i * step, lng + i * step});
  return points;
}

// A closed loop of n points around (lat, lng), first and last equal.
inline std::vector<GeoPoint> loop(double lat, double lng, int n, double radius = 0.005) {
  std::vector<GeoPoint> points;
  for (int i = 0; i < n - 1; ++i) {
    const double a = 2 * 3.141592653589793 * i / (n - 1);
    points.push_back({lat + radius * std::sin(a), lng + radius * (1 - std::cos(a))});
  }
  points.push_back(points.front());
  return points;
}

inline TrainingSessionWithTags withTags(TrainingSession s, std::vector<TagModel> tags = {}) {
  return {std::move(s), std::move(tags)};
}

}  // namespace kestrun::maps_test
