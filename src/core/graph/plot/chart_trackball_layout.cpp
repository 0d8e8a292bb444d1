#include "core/graph/plot/chart_trackball_layout.h"

#include <algorithm>
#include <cmath>

namespace kestrun {

std::optional<double> trackballLineX(double highlightX, double minX, double maxX, double areaWidth,
                                     const TrackballInsets& in) {
  const double span = maxX - minX;
  if (!(span > 0) || !std::isfinite(highlightX)) return std::nullopt;
  const double plotWidth = std::max(areaWidth - in.left - in.right, 1.0);
  const double fraction = std::clamp((highlightX - minX) / span, 0.0, 1.0);
  return fraction * plotWidth + in.left;
}

double trackballCardMaxWidth(double areaWidth, const TrackballInsets& in) {
  return std::min(std::max(areaWidth - in.left - in.right, 0.0), 300.0);
}

TrackballCardPlacement trackballCardPosition(double lineX, double W, double H, double w, double h,
                                             const TrackballInsets& in) {
  double x = lineX + 8;
  if (x + w > W - in.right) x = lineX - 8 - w;
  const double lo = in.left, hi = W - in.right - w;
  x = hi < lo ? lo : std::clamp(x, lo, hi);
  double y = 8;
  const double room = H - in.bottom - h;
  if (room < 8) y = std::max(room, 0.0);
  return {x, y};
}

}  // namespace kestrun
