#include "core/graph/plot/chart_line_geometry.h"

#include <algorithm>
#include <cmath>

namespace kestrun {

bool lineNeedsDecimation(size_t pointCount, double plotWidthPixels) {
  return plotWidthPixels > 0 && static_cast<double>(pointCount) > 2 * plotWidthPixels;
}

std::vector<PlotPoint> decimateLineForColumns(const std::vector<PlotPoint>& points, double originX,
                                              double pixelsPerUnit) {
  std::vector<PlotPoint> out;
  out.reserve(std::min(points.size(), static_cast<size_t>(4096)));
  size_t first = 0, low = 0, high = 0, last = 0;
  bool open = false;
  double column = 0;
  auto flush = [&] {
    if (!open) return;
    // Each extreme keeps its neighbours in the stretch: a one-sample spike is then drawn with the slant it
    // has, not as a diagonal from another point of the column.
    size_t picks[8] = {first, low, high, last, low > first ? low - 1 : low, low < last ? low + 1 : low,
                       high > first ? high - 1 : high, high < last ? high + 1 : high};
    std::sort(picks, picks + 8);
    for (size_t k = 0; k < 8; ++k)
      if (k == 0 || picks[k] != picks[k - 1]) out.push_back(points[picks[k]]);
    open = false;
  };
  for (size_t i = 0; i < points.size(); ++i) {
    const PlotPoint& p = points[i];
    if (std::isnan(p.x) || std::isnan(p.y)) {
      flush();
      out.push_back(PlotPoint::gap());
      continue;
    }
    const double c = std::floor(originX + p.x * pixelsPerUnit);
    if (open && c == column) {
      if (p.y < points[low].y) low = i;
      if (p.y > points[high].y) high = i;
      last = i;
      continue;
    }
    flush();
    open = true;
    column = c;
    first = low = high = last = i;
  }
  flush();
  return out;
}

std::vector<CubicSegment> monotoneCubicSegments(const std::vector<PlotPoint>& pts, double smoothness) {
  std::vector<CubicSegment> out;
  const size_t n = pts.size();
  if (n < 2) return out;
  out.reserve(n - 1);
  std::vector<double> h(n - 1), d(n - 1), m(n, 0);
  for (size_t k = 0; k + 1 < n; ++k) {
    h[k] = pts[k + 1].x - pts[k].x;
    d[k] = h[k] > 0 ? (pts[k + 1].y - pts[k].y) / h[k] : 0;
  }
  // Tangents (Fritsch–Butland): zero at a turn, else a weighted harmonic mean of the neighbouring slopes,
  // which keeps every segment between its end values.
  m[0] = d[0];
  m[n - 1] = d[n - 2];
  for (size_t k = 1; k + 1 < n; ++k) {
    if (h[k - 1] <= 0 || h[k] <= 0 || d[k - 1] * d[k] <= 0) continue;
    const double w1 = 2 * h[k] + h[k - 1], w2 = h[k] + 2 * h[k - 1];
    m[k] = (w1 + w2) / (w1 / d[k - 1] + w2 / d[k]);
  }
  // End tangents of the same sign and at most three times the end slope.
  auto limitEnd = [](double tangent, double slope) {
    if (tangent * slope <= 0) return 0.0;
    return std::fabs(tangent) > 3 * std::fabs(slope) ? 3 * slope : tangent;
  };
  m[0] = limitEnd(m[0], d[0]);
  m[n - 1] = limitEnd(m[n - 1], d[n - 2]);
  const double f = std::clamp(smoothness, 0.0, 1.0 / 3.0);
  for (size_t k = 0; k + 1 < n; ++k) {
    const PlotPoint& a = pts[k];
    const PlotPoint& b = pts[k + 1];
    if (h[k] <= 0) {
      out.push_back({a, b, b});
      continue;
    }
    const double dx = f * h[k];
    out.push_back({{a.x + dx, a.y + dx * m[k]}, {b.x - dx, b.y - dx * m[k + 1]}, b});
  }
  return out;
}

}  // namespace kestrun
