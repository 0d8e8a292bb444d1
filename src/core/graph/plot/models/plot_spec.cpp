#include "core/graph/plot/models/plot_spec.h"

#include <cmath>

namespace kestrun {
namespace {

double lerp(double a, double b, double t) {
  if (!std::isfinite(a) || !std::isfinite(b)) return b;
  return a + (b - a) * t;
}

}  // namespace

bool samePlotShape(const PlotSpec& a, const PlotSpec& b) {
  if (a.layers.size() != b.layers.size()) return false;
  for (size_t i = 0; i < a.layers.size(); ++i) {
    const auto& la = a.layers[i];
    const auto& lb = b.layers[i];
    if (la.kind != lb.kind || la.lineList().size() != lb.lineList().size() || la.groups.size() != lb.groups.size())
      return false;
    for (size_t s = 0; s < la.lineList().size(); ++s)
      if (la.lineList()[s].points.size() != lb.lineList()[s].points.size()) return false;
    for (size_t g = 0; g < la.groups.size(); ++g) {
      if (la.groups[g].rods.size() != lb.groups[g].rods.size()) return false;
      for (size_t r = 0; r < la.groups[g].rods.size(); ++r)
        if (la.groups[g].rods[r].stackItems.size() != lb.groups[g].rods[r].stackItems.size()) return false;
    }
  }
  return true;
}

PlotSpec lerpPlotSpec(const PlotSpec& from, const PlotSpec& to, double t) {
  PlotSpec out = to;
  if (t >= 1 || !samePlotShape(from, to)) return out;
  for (size_t i = 0; i < out.layers.size(); ++i) {
    auto& l = out.layers[i];
    const auto& f = from.layers[i];
    l.minX = lerp(f.minX, l.minX, t);
    l.maxX = lerp(f.maxX, l.maxX, t);
    l.minY = lerp(f.minY, l.minY, t);
    l.maxY = lerp(f.maxY, l.maxY, t);
    if (!l.lineList().empty()) {
      std::vector<ChartLineSeries> lines = l.lineList();
      for (size_t s = 0; s < lines.size(); ++s)
        for (size_t p = 0; p < lines[s].points.size(); ++p) {
          auto& q = lines[s].points[p];
          const auto& o = f.lineList()[s].points[p];
          if (q.isGap() || o.isGap()) continue;
          q.x = lerp(o.x, q.x, t);
          q.y = lerp(o.y, q.y, t);
        }
      l.setLines(std::move(lines));
    }
    for (size_t g = 0; g < l.groups.size(); ++g)
      for (size_t r = 0; r < l.groups[g].rods.size(); ++r) {
        auto& rod = l.groups[g].rods[r];
        const auto& o = f.groups[g].rods[r];
        rod.fromY = lerp(o.fromY, rod.fromY, t);
        rod.toY = lerp(o.toY, rod.toY, t);
        for (size_t k = 0; k < rod.stackItems.size(); ++k) {
          rod.stackItems[k].fromY = lerp(o.stackItems[k].fromY, rod.stackItems[k].fromY, t);
          rod.stackItems[k].toY = lerp(o.stackItems[k].toY, rod.stackItems[k].toY, t);
        }
      }
  }
  return out;
}

}  // namespace kestrun
