#pragma once
// The grid dashboard's formulas and its memory of tile positions, without a window: the column count
// (with a 20 px hysteresis), the slot height, the items handed to the grid component (stored layouts,
// or the positions the component last reported, clamped into the columns) and the turning of position
// reports into widget updates in edit mode.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/kestrun_widgets/dashboard_grid/grid_layout_engine.h"
#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {

// w >= 850: max(8, floor(w / 110)); else max(6, floor(w / 100)).
int calculateGridColumns(double width);
// By width (above 500 or not) and the tallest kind of view among the widgets; see the table in the .cpp.
double calculateSlotHeight(double width, const std::vector<KestrunWidgetSpecV2>& widgets);

// Recomputes the column count on the first width and whenever the width moved by more than 20 px.
class GridColumnHysteresis {
 public:
  int update(double width);
  std::optional<int> columns() const { return columns_; }

 private:
  std::optional<double> lastWidth_;
  std::optional<int> columns_;
};

// Width within 1..columns, x within 0..columns - width, y at least 0; height kept.
GridRect validateGridPosition(const GridRect& position, int columns);

// The remembered positions of the tiles and the items built from them.
class DashboardGridPositions {
 public:
  // One item per widget in dashboard order: its remembered position or its layout (width clamped), then
  // validated; forgets the positions of widgets that are gone.
  std::vector<GridLayoutItem> buildItems(const std::vector<KestrunWidgetSpecV2>& widgets, int columns);

  // A position the component reported after a gesture. Returns the widget to pass to updateWidget: only in
  // edit mode and only while the dashboard still holds the widget; a report for a removed widget forgets it.
  std::optional<KestrunWidgetSpecV2> onPositionChanged(const GridLayoutItem& item,
                                                       const std::vector<KestrunWidgetSpecV2>& widgets, bool isEditing);

  const std::map<std::string, GridRect>& remembered() const { return remembered_; }
  void clear() { remembered_.clear(); }

 private:
  void prune(const std::vector<KestrunWidgetSpecV2>& widgets);
  std::map<std::string, GridRect> remembered_;
};

// Pairwise equal widget lists (the grid keeps its items while this holds and the columns stay).
bool gridWidgetsEqual(const std::vector<KestrunWidgetSpecV2>& a, const std::vector<KestrunWidgetSpecV2>& b);

// Clamped scrolling that never fails: an offset inside [min, max]; a missing or non-finite extent or
// offset gives no movement (the current offset, or 0 when it too is unusable).
double safeClampScrollOffset(double current, double wanted, double minExtent, double maxExtent);

}  // namespace kestrun
