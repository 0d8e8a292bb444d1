#pragma once
// Bars of the plot sit in evenly spaced slots, so on date-like axes bars and lines move onto one common slot
// index: slot i holds the i-th distinct x (ascending), and a bar of slot i of n is centred where x = i falls
// on the range -0.5 .. n-0.5. The real x behind a slot is what the rest of the app sees (hover bus, tooltip,
// context menu); an instant arriving from elsewhere lands on the slot whose period holds it.
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "core/graph/plot/models/chart_axis_config.h"
#include "core/graph/plot/models/chart_series_bundle.h"

namespace kestrun {

struct BarSlotReindexing {
  ChartSeriesBundle lines;
  ChartSeriesBundle bars;
  std::vector<double> slotXs;  // ascending real x of each slot
};

// Every x of every line point and bar group (plus `extraXs`, e.g. rows that carry no value) becomes a slot;
// lines and bars move onto their slot (the later of two groups in one slot wins) and every empty slot gets
// a transparent placeholder group so the spacing stays regular. Both bundles are copies.
BarSlotReindexing reindexForBars(const ChartSeriesBundle& lines, const ChartSeriesBundle& bars,
                                 const std::set<double>& extraXs = {});

// The axis over n slots: ticks 0 .. n-1, range -0.5 .. n-0.5; unchanged without slots.
ChartAxisConfig axisForSlots(const ChartAxisConfig& axis, size_t slotCount);

// The real x of the slot under a cursor at `slot` (rounded, clamped to the list); none without slots.
std::optional<double> realXOfSlot(const std::vector<double>& slotXs, double slot);

// The slot of an instant: the last slot at or before it, else the first; 0 without slots.
double slotOfRealX(const std::vector<double>& slotXs, double realX);

// The hover controller's domain mapping of a chart whose bars were put on slots (epoch ms → slot).
std::function<double(double)> slotDomainMapping(std::vector<double> slotXs);

}  // namespace kestrun
