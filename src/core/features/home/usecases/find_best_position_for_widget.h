#pragma once
// Where a new widget goes on a grid dashboard, in grid cells.
#include <cstdint>
#include <vector>

namespace kestrun {

class KestrunWidgetSpecV2;

struct WidgetGridPosition {
  int64_t x = 0;
  int64_t y = 0;
  bool operator==(const WidgetGridPosition&) const = default;
};

// The first free cell that fits the widget's width and height among `existing`, scanning rows 0 to 99 top
// to bottom and each row left to right; below everything when nothing fits (also for a widget wider than
// the grid).
WidgetGridPosition findOptimalPositionForWidget(const KestrunWidgetSpecV2& widget,
                                                const std::vector<KestrunWidgetSpecV2>& existing, int64_t columnCount);

// (0, the largest y + height of `existing`), or (0, 0) when there is none.
WidgetGridPosition findBestPositionForWidget(const std::vector<KestrunWidgetSpecV2>& existing);

}  // namespace kestrun
