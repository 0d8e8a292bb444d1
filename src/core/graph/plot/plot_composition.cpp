#include "core/graph/plot/plot_composition.h"

#include <algorithm>
#include <cmath>

#include "core/graph/plot/chart_data_utils.h"
#include "core/graph/plot/chart_tooltip_content.h"

namespace kestrun {
namespace {

Argb towardWhite(Argb c, double t) {
  auto channel = [&](int shift) {
    const double v = static_cast<double>((c >> shift) & 0xFF);
    return static_cast<Argb>(std::lround(v + (255.0 - v) * t)) << shift;
  };
  return (c & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}

ChartAxisTitle reserveOnly(const ChartAxisTitle& t) {
  ChartAxisTitle out = t;
  if (t.show) out.label = [](double, const AxisTitlePosition&) -> std::optional<ChartAxisLabel> { return std::nullopt; };
  return out;
}

bool isTransparent(Argb c) { return (c >> 24) == 0; }

ChartTouchAdapter::Callbacks touchCallbacks(const MixedPlotInputs& in, bool withFallback) {
  ChartTouchAdapter::Callbacks cb;
  cb.onTouchDown = in.onTouchDown;
  cb.onTouchUp = in.onTouchUp;
  if (withFallback) cb.resolveFallbackX = in.pointerFallback;
  return cb;
}

}  // namespace

ChartAxisTitles reserveOnlyTitles(const ChartAxisTitles& t) {
  return {reserveOnly(t.left), reserveOnly(t.right), reserveOnly(t.bottom), reserveOnly(t.top)};
}

std::vector<ChartLineSeries> normalizeSecondaryLines(const ChartSeriesBundle& bundle, const ChartAxisConfig& axis) {
  std::vector<ChartLineSeries> lines = bundle.lines;
  if (!axis.hasSecondaryAxis) return lines;
  const double s0 = axis.secondaryMinY.value_or(0), s1 = axis.secondaryMaxY.value_or(1);
  if (s1 - s0 <= 0) return lines;
  const double scale = (axis.maxY - axis.minY) / (s1 - s0);
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool secondary = i < bundle.meta.size() ? bundle.meta[i].secondaryAxis : lines[i].overlayOnSecondaryAxis;
    if (!secondary) continue;
    for (auto& p : lines[i].points) p.y = (p.y - s0) * scale + axis.minY;
  }
  return lines;
}

BarCornerRadii barRadius(const BarRod& rod, double width) {
  const double r = std::clamp(0.25 * width, 0.0, 3.0);
  if (rod.toY >= rod.fromY) return {r, r, 0, 0};
  return {0, 0, r, r};
}

std::vector<BarGroup> scaleBarGroupWidths(std::vector<BarGroup> groups, double plotWidth) {
  if (groups.empty()) return groups;
  const double slot = plotWidth / static_cast<double>(groups.size());
  if (!(slot > 0)) return groups;
  double widest = 0;
  for (const auto& g : groups) {
    if (g.rods.empty()) continue;
    double w = g.barsSpace * static_cast<double>(g.rods.size() - 1);
    for (const auto& r : g.rods) w += r.width;
    widest = std::max(widest, w);
  }
  if (widest <= 0) return groups;
  const double target = 0.85 * slot;
  const double factor = widest > target ? target / widest : 1;
  for (auto& g : groups) {
    for (auto& r : g.rods) {
      if (r.width <= 0) continue;
      r.width = std::clamp(r.width * factor, std::min(0.5, r.width), r.width);
      r.radius = barRadius(r, r.width);
    }
    g.barsSpace *= factor;
  }
  return groups;
}

ChartSeriesBundle scaleBarWidths(ChartSeriesBundle bars, double plotWidth) {
  bars.barGroups = scaleBarGroupWidths(std::move(bars.barGroups), plotWidth);
  return bars;
}

BarRod emphasizeBarRod(BarRod rod) {
  rod.color = towardWhite(rod.color, 0.22);
  for (auto& item : rod.stackItems) item.color = towardWhite(item.color, 0.22);
  rod.borderColor = withAlpha(0xFFFFFFFFu, 0.8);
  rod.borderWidth = 1;
  return rod;
}

std::optional<size_t> emphasizedBarGroupIndex(const std::vector<BarGroup>& groups, std::optional<double> highlightX) {
  if (!highlightX || !std::isfinite(*highlightX)) return std::nullopt;
  const auto x = static_cast<int64_t>(std::llround(*highlightX));
  for (size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].x != x) continue;
    const bool visible = std::any_of(groups[i].rods.begin(), groups[i].rods.end(),
                                     [](const BarRod& r) { return !isTransparent(r.color); });
    if (visible) return i;
  }
  return std::nullopt;
}

std::vector<BarGroup> applyBarHoverEmphasis(std::vector<BarGroup> groups, std::optional<double> highlightX) {
  if (auto i = emphasizedBarGroupIndex(groups, highlightX))
    for (auto& rod : groups[*i].rods) rod = emphasizeBarRod(std::move(rod));
  return groups;
}

std::optional<double> resolveHoverFallbackX(double localX, std::optional<double> availableWidth, double leftInset,
                                            double rightInset, double minX, double maxX,
                                            const ChartHoverController& controller) {
  if (!availableWidth || !std::isfinite(*availableWidth)) return std::nullopt;
  const double plotWidth = *availableWidth - leftInset - rightInset;
  if (!(plotWidth > 0)) return std::nullopt;
  const double fraction = std::clamp(localX / plotWidth, 0.0, 1.0);
  return controller.nearestXValue(minX + fraction * (maxX - minX));
}

std::optional<ChartBetweenFill> differenceShadingFill(const std::vector<ChartLineSeries>& lines,
                                                      const std::vector<ChartSeriesMeta>& meta,
                                                      const std::vector<std::string>& differenceSeriesKeys) {
  std::vector<ChartDifferenceCandidate> candidates;
  candidates.reserve(meta.size());
  for (const auto& m : meta) candidates.push_back({m.key, m.secondaryAxis});
  const auto pair = resolveDifferencePairIndices(candidates, differenceSeriesKeys);
  if (!pair || pair->first >= lines.size() || pair->second >= lines.size()) return std::nullopt;
  const auto& a = lines[pair->first];
  const auto& b = lines[pair->second];
  if (!canDrawBetweenBars(a.points, b.points)) return std::nullopt;
  auto gradient = directionalBetweenBarsGradient(a.color, b.color, a.points, b.points);
  if (!gradient) return std::nullopt;
  return ChartBetweenFill{static_cast<int>(pair->first), static_cast<int>(pair->second), std::nullopt,
                          std::move(gradient)};
}

PlotSpec buildMixedPlot(const MixedPlotInputs& in) {
  PlotSpec spec;
  spec.animate = in.animate;
  const bool hasBars = !in.bars.barGroups.empty();
  const bool hasLines = !in.lines.lines.empty();
  const auto grid = ChartGridStyle::subtle(in.dividerColor);

  if (hasBars) {
    PlotLayer bar;
    bar.kind = ChartBundleKind::bar;
    bar.groups = in.bars.barGroups;
    bar.minX = in.axis.minX;
    bar.maxX = in.axis.maxX;
    bar.minY = in.axis.minY;
    bar.maxY = in.axis.maxY;
    bar.titles = in.titles;
    bar.grid = grid;
    bar.hover = &in.hover;
    auto cb = touchCallbacks(in, !hasLines);
    cb.onTouch = [notify = in.notifyHover](const ChartPointerEvent&, const ChartTouchResponse& r) {
      if (notify && r.touchedGroupX && r.touchedRodToY) notify(static_cast<double>(*r.touchedGroupX), *r.touchedRodToY);
    };
    bar.touch = ChartTouchAdapter::barTouchData(in.hover, in.mode, std::move(cb));
    spec.layers.push_back(std::move(bar));
  }

  if (hasLines) {
    PlotLayer line;
    line.kind = ChartBundleKind::line;
    auto lines = normalizeSecondaryLines(in.lines, in.axis);
    std::vector<ChartBetweenFill> fills = in.lines.betweenBars;
    if (in.fillBetweenPeriodOverPeriod)
      if (auto fill = differenceShadingFill(lines, in.lines.meta, in.differenceSeriesKeys)) fills.push_back(*fill);
    line.fills = filterDrawableBetweenBars(fills, lines);
    line.setLines(std::move(lines));
    line.minX = in.axis.minX;
    line.maxX = in.axis.maxX;
    line.minY = in.axis.minY;
    line.maxY = in.axis.maxY;
    line.titles = hasBars ? reserveOnlyTitles(in.titles) : in.titles;
    line.grid = grid;
    line.hover = &in.hover;
    auto cb = touchCallbacks(in, true);
    cb.onTouch = [notify = in.notifyHover](const ChartPointerEvent&, const ChartTouchResponse& r) {
      if (notify && r.firstSpotX) notify(*r.firstSpotX, r.firstSpotY.value_or(0));
    };
    // The touch configuration reads the lines it was given: the layer's shared list outlives it.
    line.touch = ChartTouchAdapter::lineTouchData(in.hover, *line.lines, in.mode, std::move(cb));
    if (line.touch.onEvent)
      line.touch.onEvent = [keep = line.lines, inner = std::move(line.touch.onEvent)](
                               const ChartPointerEvent& e, const ChartTouchResponse& r) { inner(e, r); };
    spec.layers.push_back(std::move(line));
  }
  return spec;
}

}  // namespace kestrun
