#include "core/graph/plot/models/chart_series_bundle.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace kestrun {
namespace {

std::vector<BarGroup> mergeBarGroups(const std::vector<BarGroup>& a, const std::vector<BarGroup>& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  std::map<int64_t, BarGroup> byX;
  for (const auto& g : a) byX[g.x] = g;
  for (const auto& g : b) {
    auto it = byX.find(g.x);
    if (it == byX.end()) {
      byX.emplace(g.x, g);
      continue;
    }
    BarGroup merged{g.x, it->second.rods, 2, {}};
    merged.rods.insert(merged.rods.end(), g.rods.begin(), g.rods.end());
    it->second = std::move(merged);
  }
  std::vector<BarGroup> out;
  out.reserve(byX.size());
  for (auto& [_, g] : byX) out.push_back(std::move(g));
  return out;
}

}  // namespace

PlotValueLabelDot::Size PlotValueLabelDot::size(double textWidth, double textHeight) const {
  const double r = highlighted ? kRingRadius : 1.25;
  return {std::max(textWidth + 6, 2 * r), textHeight + 3 + r + 3};
}

ChartRect PlotValueLabelDot::box(double cx, double cy, double textWidth, double textHeight,
                                 const std::optional<ChartRect>& clip) const {
  const double r = dotRadius();
  const double w = textWidth + 6;
  const double h = textHeight + 3;
  const bool bounded = clip && std::isfinite(clip->left) && std::isfinite(clip->top) && std::isfinite(clip->width) &&
                       std::isfinite(clip->height);
  double left = cx - w / 2;
  if (bounded && w < clip->width) left = std::clamp(left, clip->left, clip->right() - w);
  double top = cy - r - 3 - h;
  if (bounded && top < clip->top) top = cy + r + 3;
  return {left, top, w, h};
}

const PlotValueLabelDot* ChartLineDots::labelAt(size_t index) const {
  auto it = std::lower_bound(labels.begin(), labels.end(), index,
                             [](const auto& entry, size_t i) { return entry.first < i; });
  return it != labels.end() && it->first == index ? &it->second : nullptr;
}

void ChartLineSeries::markXOrder() {
  xAscending = true;
  for (size_t i = 0; i < points.size() && xAscending; ++i)
    if (std::isnan(points[i].x) || (i > 0 && points[i].x < points[i - 1].x)) xAscending = false;
}

ChartSeriesBundle ChartSeriesBundle::merge(const ChartSeriesBundle& other) const& {
  return ChartSeriesBundle(*this).merge(ChartSeriesBundle(other));
}

ChartSeriesBundle ChartSeriesBundle::merge(ChartSeriesBundle other) && {
  ChartSeriesBundle out = std::move(*this);
  out.meta.insert(out.meta.end(), other.meta.begin(), other.meta.end());
  if (out.kind == ChartBundleKind::bar) {
    out.barGroups = mergeBarGroups(out.barGroups, other.barGroups);
    out.lines.clear();
    out.betweenBars.clear();
    return out;
  }
  const int shift = static_cast<int>(out.lines.size());
  out.lines.insert(out.lines.end(), std::make_move_iterator(other.lines.begin()),
                   std::make_move_iterator(other.lines.end()));
  for (auto fill : other.betweenBars) {
    fill.from += shift;
    fill.to += shift;
    out.betweenBars.push_back(std::move(fill));
  }
  out.barGroups.clear();
  return out;
}

}  // namespace kestrun
