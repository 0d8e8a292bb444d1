#pragma once
// A polyline projected once to world pixels at zoom 0, with what painting and hit-testing need: its box,
// boxes of runs of segments for quick rejection, and per-zoom simplified forms (for painting only; hit-tests
// use every point). Built once per route and shared between frames.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/common/geo_point.h"

namespace kestrun::map {

struct WorldBox {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool intersects(const WorldBox& o) const { return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY; }
  bool containsWithin(double x, double y, double margin) const {
    return x >= minX - margin && x <= maxX + margin && y >= minY - margin && y <= maxY + margin;
  }
};

class PolylineGeometry {
 public:
  static constexpr int kChunkSegments = 32;

  explicit PolylineGeometry(const std::vector<GeoPoint>& points);

  size_t size() const { return xs_.size(); }
  bool empty() const { return xs_.empty(); }
  const std::vector<double>& xs() const { return xs_; }
  const std::vector<double>& ys() const { return ys_; }
  const WorldBox& box() const { return box_; }
  const std::vector<GeoPoint>& points() const { return points_; }

  // Indices of the points kept at `zoom`: a deviation below 0.75 screen pixel (invisible under a 4-pixel line) is dropped.
  const std::vector<uint32_t>& simplifiedIndices(double zoom) const;

  // Least squared distance (world pixels at zoom 0) from the point to the line, when below `maxSquared`.
  std::optional<double> squaredDistanceWithin(double x, double y, double maxSquared) const;

 private:
  std::vector<GeoPoint> points_;
  std::vector<double> xs_, ys_;
  WorldBox box_;
  std::vector<WorldBox> chunks_;  // chunk k covers segments [k·32, k·32 + 32)
  mutable std::vector<std::unique_ptr<std::vector<uint32_t>>> levels_;
};

// Indices kept by Douglas–Peucker with the given tolerance (distance to the segment), on an explicit stack.
std::vector<uint32_t> simplifyIndices(const std::vector<double>& xs, const std::vector<double>& ys, double tolerance);

// The polylines under a point, found through their boxes. Each entry has a hit value and a draw order
// (later entries are drawn on top).
class PolylineHitIndex {
 public:
  struct Hit {
    int64_t value;
    double distance;  // world pixels at zoom 0
    size_t order;
    bool operator==(const Hit&) const = default;
  };

  void clear() { entries_.clear(); }
  void add(std::shared_ptr<const PolylineGeometry> geometry, int64_t value);
  size_t size() const { return entries_.size(); }

  // Every value whose line passes within `tolerance` world pixels of (x, y), nearest first; on equal
  // distances the topmost first. A value is reported once, at its nearest line.
  std::vector<Hit> hitTest(double x, double y, double tolerance) const;

 private:
  struct Entry {
    std::shared_ptr<const PolylineGeometry> geometry;
    int64_t value;
  };
  std::vector<Entry> entries_;
};

}  // namespace kestrun::map
