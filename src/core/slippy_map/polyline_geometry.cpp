#include "core/slippy_map/polyline_geometry.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "core/slippy_map/web_mercator.h"

namespace kestrun::map {
namespace {

constexpr int kLevels = 24;
constexpr double kPaintTolerancePixels = 0.75;

WorldBox boxOf(const std::vector<double>& xs, const std::vector<double>& ys, size_t from, size_t to) {
  WorldBox b{xs[from], ys[from], xs[from], ys[from]};
  for (size_t i = from + 1; i < to; ++i) {
    b.minX = std::min(b.minX, xs[i]);
    b.maxX = std::max(b.maxX, xs[i]);
    b.minY = std::min(b.minY, ys[i]);
    b.maxY = std::max(b.maxY, ys[i]);
  }
  return b;
}

}  // namespace

PolylineGeometry::PolylineGeometry(const std::vector<GeoPoint>& points) : points_(points), levels_(kLevels) {
  xs_.reserve(points.size());
  ys_.reserve(points.size());
  for (const auto& p : points) {
    const WorldPoint w = projectToWorld(p);
    xs_.push_back(w.x);
    ys_.push_back(w.y);
  }
  if (xs_.empty()) return;
  box_ = boxOf(xs_, ys_, 0, xs_.size());
  const size_t segments = xs_.size() - 1;
  for (size_t start = 0; start < segments; start += kChunkSegments)
    chunks_.push_back(boxOf(xs_, ys_, start, std::min(xs_.size(), start + kChunkSegments + 1)));
}

const std::vector<uint32_t>& PolylineGeometry::simplifiedIndices(double zoom) const {
  const int level = std::clamp(static_cast<int>(std::ceil(zoom)), 0, kLevels - 1);
  auto& slot = levels_[level];
  if (!slot) slot = std::make_unique<std::vector<uint32_t>>(simplifyIndices(xs_, ys_, kPaintTolerancePixels / std::exp2(level)));
  return *slot;
}

std::optional<double> PolylineGeometry::squaredDistanceWithin(double x, double y, double maxSquared) const {
  if (xs_.empty()) return std::nullopt;
  const double margin = std::sqrt(maxSquared);
  if (!box_.containsWithin(x, y, margin)) return std::nullopt;
  double best = maxSquared;
  bool found = false;
  if (xs_.size() == 1) {
    const double d = (xs_[0] - x) * (xs_[0] - x) + (ys_[0] - y) * (ys_[0] - y);
    if (d <= best) return d;
    return std::nullopt;
  }
  for (size_t k = 0; k < chunks_.size(); ++k) {
    if (!chunks_[k].containsWithin(x, y, margin)) continue;
    const size_t from = k * kChunkSegments;
    const size_t to = std::min(xs_.size() - 1, from + kChunkSegments);
    for (size_t i = from; i < to; ++i) {
      const double d = squaredDistanceToSegment(x, y, xs_[i], ys_[i], xs_[i + 1], ys_[i + 1]);
      if (d <= best) {
        best = d;
        found = true;
      }
    }
  }
  if (!found) return std::nullopt;
  return best;
}

std::vector<uint32_t> simplifyIndices(const std::vector<double>& xs, const std::vector<double>& ys, double tolerance) {
  const size_t n = xs.size();
  std::vector<uint32_t> kept;
  if (n <= 2) {
    for (size_t i = 0; i < n; ++i) kept.push_back(static_cast<uint32_t>(i));
    return kept;
  }
  std::vector<char> keep(n, 0);
  keep[0] = keep[n - 1] = 1;
  const double tol2 = tolerance * tolerance;
  std::vector<std::pair<size_t, size_t>> stack{{0, n - 1}};
  while (!stack.empty()) {
    const auto [a, b] = stack.back();
    stack.pop_back();
    double worst = -1;
    size_t index = a;
    for (size_t i = a + 1; i < b; ++i) {
      const double d = squaredDistanceToSegment(xs[i], ys[i], xs[a], ys[a], xs[b], ys[b]);
      if (d > worst) {
        worst = d;
        index = i;
      }
    }
    if (worst > tol2) {
      keep[index] = 1;
      if (index - a > 1) stack.push_back({a, index});
      if (b - index > 1) stack.push_back({index, b});
    }
  }
  for (size_t i = 0; i < n; ++i)
    if (keep[i]) kept.push_back(static_cast<uint32_t>(i));
  return kept;
}

void PolylineHitIndex::add(std::shared_ptr<const PolylineGeometry> geometry, int64_t value) {
  entries_.push_back({std::move(geometry), value});
}

std::vector<PolylineHitIndex::Hit> PolylineHitIndex::hitTest(double x, double y, double tolerance) const {
  const double max2 = tolerance * tolerance;
  std::unordered_map<int64_t, size_t> byValue;
  std::vector<Hit> hits;
  for (size_t order = 0; order < entries_.size(); ++order) {
    const auto& e = entries_[order];
    if (!e.geometry) continue;
    const auto d2 = e.geometry->squaredDistanceWithin(x, y, max2);
    if (!d2) continue;
    const Hit hit{e.value, std::sqrt(*d2), order};
    const auto it = byValue.find(e.value);
    if (it == byValue.end()) {
      byValue.emplace(e.value, hits.size());
      hits.push_back(hit);
    } else if (hit.distance <= hits[it->second].distance) {
      hits[it->second] = hit;
    }
  }
  std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.order > b.order;
  });
  return hits;
}

}  // namespace kestrun::map
