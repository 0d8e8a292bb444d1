#include "core/ui_rules/overlay_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrun {

MenuPosition leftAlignedMenuPosition(const Rect& b, double overlayWidth, double overlayHeight) {
  return {b.x, b.y, overlayWidth - (b.x + b.width), overlayHeight - (b.y + b.height)};
}

MenuPosition anchoredMenuPosition(const Rect& b, double overlayWidth, double overlayHeight) {
  constexpr double menuWidth = 236;
  double left = b.x + b.width - menuWidth;
  left = std::min(left, overlayWidth - 248);  // explicit min then max: the limits may cross on narrow overlays
  left = std::max(left, 12.0);
  const double bottomEdge = b.y + b.height;
  return {left, bottomEdge, overlayWidth - left - menuWidth, overlayHeight - bottomEdge};
}

std::vector<PlanePoint> projectCrumbTrail(const std::vector<GeoPoint>& trail, double w, double h) {
  std::vector<PlanePoint> out;
  if (trail.empty()) return out;
  double minLat = trail[0].latitude, maxLat = minLat, minLon = trail[0].longitude, maxLon = minLon;
  for (const auto& p : trail) {
    minLat = std::min(minLat, p.latitude);
    maxLat = std::max(maxLat, p.latitude);
    minLon = std::min(minLon, p.longitude);
    maxLon = std::max(maxLon, p.longitude);
  }
  const double lonRange = maxLon - minLon;
  const double latRange = maxLat - minLat;
  const double inf = std::numeric_limits<double>::infinity();
  const double scale = 0.8 * std::min(lonRange > 0 ? w / lonRange : inf, latRange > 0 ? h / latRange : inf);
  out.reserve(trail.size());
  if (!std::isfinite(scale)) {
    for (size_t i = 0; i < trail.size(); ++i) out.push_back({w / 2, h / 2});
    return out;
  }
  for (const auto& p : trail)
    out.push_back({(p.longitude - minLon) * scale + (w - lonRange * scale) / 2,
                   h - ((p.latitude - minLat) * scale + (h - latRange * scale) / 2)});
  return out;
}

SummaryCardLayout summaryCardLayout(double w, double h, size_t statCount, bool hasTrailing) {
  SummaryCardLayout l;
  l.bounded = std::isfinite(h);
  l.showStats = statCount > 0 && h >= 120;
  const double perWidth = std::floor(w / 72.0);
  const size_t fit = perWidth >= 1 ? static_cast<size_t>(std::min(perWidth, 1e6)) : 1;
  l.statCells = std::min(statCount, fit);
  l.showTrailing = hasTrailing && w >= 300;
  l.showValueLabel = h >= 170;
  return l;
}

std::vector<PlanePoint> ecgPath(const EcgTrace& trace, double width, double height) {
  std::vector<PlanePoint> out;
  const double mid = height / 2;
  const double amp = (mid - 1.5) * 0.85;
  const auto& pts = trace.points;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const double dx = pts[i + 1].x - pts[i].x;
    const int steps = std::max(1, static_cast<int>(std::round(dx * 64)));
    for (int j = i == 0 ? 0 : 1; j <= steps; ++j) {
      const double f = static_cast<double>(j) / steps;
      const double u = pts[i].x + dx * f;
      const double w = pts[i].y + (pts[i + 1].y - pts[i].y) * f;
      double noise = 0;
      for (const auto& n : trace.noiseTerms) noise += n.amplitude * std::sin(n.frequency * u * 2 * M_PI + n.phase);
      double y = mid - w * amp + noise * trace.noiseScale * amp;
      y = std::max(1.5, std::min(y, height - 1.5));
      out.push_back({u * width, y});
    }
  }
  return out;
}

double ecgFade(double t) {
  if (t < 0.08) return t / 0.08;
  if (t > 0.92) return (1 - t) / 0.08;
  return 1;
}

}  // namespace kestrun

namespace kestrun {

double easeOutBack(double t) {
  constexpr double c1 = 1.70158;
  constexpr double c3 = c1 + 1;
  return 1 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2);
}

double sheetMenuTileValue(int index, double t) {
  const double begin = std::min(1.0, 0.05 * index);
  const double end = std::min(1.0, 0.05 * index + 0.3);
  if (end <= begin) return t >= 1.0 ? 1.0 : 0.0;  // an empty interval: whole at the end of the run
  if (t <= begin) return 0.0;
  if (t >= end) return 1.0;
  return easeOutBack((t - begin) / (end - begin));
}

}  // namespace kestrun
