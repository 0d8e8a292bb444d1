#include "core/graph/plot/chart_bar_slots.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace kestrun {

namespace {

double placeholderBarWidth(const std::vector<BarGroup>& groups) {
  for (const auto& g : groups) {
    if (g.rods.empty()) continue;
    double width = 0;
    for (const auto& rod : g.rods) width += rod.width;
    return width + g.barsSpace * static_cast<double>(g.rods.size() - 1);
  }
  return 8;
}

}  // namespace

BarSlotReindexing reindexForBars(const ChartSeriesBundle& lines, const ChartSeriesBundle& bars,
                                 const std::set<double>& extraXs) {
  std::set<double> xs = extraXs;
  for (const auto& line : lines.lines)
    for (const auto& p : line.points)
      if (std::isfinite(p.x)) xs.insert(p.x);
  for (const auto& g : bars.barGroups) xs.insert(static_cast<double>(g.x));

  BarSlotReindexing out{lines, ChartSeriesBundle{ChartBundleKind::bar}, {xs.begin(), xs.end()}};
  const auto& slotXs = out.slotXs;
  auto slotOf = [&slotXs](double x) {
    return static_cast<double>(std::lower_bound(slotXs.begin(), slotXs.end(), x) - slotXs.begin());
  };
  for (auto& line : out.lines.lines)
    for (auto& p : line.points)
      if (std::isfinite(p.x)) p.x = slotOf(p.x);

  std::map<int64_t, const BarGroup*> bySlot;
  for (const auto& g : bars.barGroups) bySlot[static_cast<int64_t>(slotOf(static_cast<double>(g.x)))] = &g;
  const double placeholderWidth = placeholderBarWidth(bars.barGroups);
  out.bars.meta = bars.meta;
  out.bars.betweenBars = bars.betweenBars;
  out.bars.barGroups.reserve(slotXs.size());
  for (size_t i = 0; i < slotXs.size(); ++i) {
    const auto slot = static_cast<int64_t>(i);
    if (auto it = bySlot.find(slot); it != bySlot.end()) {
      BarGroup g = *it->second;
      g.x = slot;
      out.bars.barGroups.push_back(std::move(g));
    } else {
      out.bars.barGroups.push_back({slot, {BarRod{0, 0, kChartTransparent, placeholderWidth, {}}}, 2, {}});
    }
  }
  return out;
}

ChartAxisConfig axisForSlots(const ChartAxisConfig& axis, size_t slotCount) {
  if (slotCount == 0) return axis;
  std::vector<double> ticks(slotCount);
  for (size_t i = 0; i < slotCount; ++i) ticks[i] = static_cast<double>(i);
  return axis.copyWith(std::move(ticks), static_cast<double>(slotCount) - 0.5, -0.5);
}

std::optional<double> realXOfSlot(const std::vector<double>& slotXs, double slot) {
  if (slotXs.empty() || !std::isfinite(slot)) return std::nullopt;
  const double index = std::clamp(std::round(slot), 0.0, static_cast<double>(slotXs.size() - 1));
  return slotXs[static_cast<size_t>(index)];
}

double slotOfRealX(const std::vector<double>& slotXs, double realX) {
  const auto after = std::upper_bound(slotXs.begin(), slotXs.end(), realX);
  if (after == slotXs.begin()) return 0;
  return static_cast<double>(after - slotXs.begin() - 1);
}

std::function<double(double)> slotDomainMapping(std::vector<double> slotXs) {
  return [slotXs = std::move(slotXs)](double epochMillis) { return slotOfRealX(slotXs, epochMillis); };
}

}  // namespace kestrun
