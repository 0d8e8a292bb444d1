#pragma once
// The moves of a lane tile's toolbar as pure functions: each returns the widget replacements to hand to
// the host in order (and, for a move out of a dashboard's only lane, the index of the lane to add first),
// computed from the widgets as they stand at the press. Markers of empty lanes and sections do not count.
#include <optional>
#include <vector>

#include "core/kestrun_widgets/dashboard_lanes/lane_widget.h"
#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {

struct LaneMovePlan {
  std::optional<int> addLaneAt;                // ask the host for this lane before the updates
  std::vector<KestrunWidgetSpecV2> updates;    // onUpdateWidget, one after another
  bool empty() const { return !addLaneAt && updates.empty(); }
};

class LaneMoves {
 public:
  // `size` is the drawn size of the tile (its section widget's), which decides half-widget placement.
  LaneMoves(const KestrunWidgetSpecV2& widget, LaneWidgetSize size, const std::vector<KestrunWidgetSpecV2>& widgets,
            int laneIndex, int sectionIndex);

  bool canMoveUp() const;
  bool canMoveDown() const;
  LaneMovePlan moveUp() const;
  LaneMovePlan moveDown() const;
  LaneMovePlan moveLeft() const { return moveSideways(-1); }
  LaneMovePlan moveRight() const { return moveSideways(+1); }
  // 2 when wider than 2, else 4.
  LaneMovePlan toggleWidth() const;

  // The distinct lanes of the widgets, ascending; neighbours wrap around.
  std::vector<int> laneIndices() const;
  int previousLane(int lane) const;
  int nextLane(int lane) const;
  std::vector<int> sectionIndices(int lane) const;
  int64_t maxZInSection(int lane, int section) const;
  // The order a half widget takes in a target section (beside a lone half widget when it can).
  int64_t bestZForHalfWidth(int lane, int section, bool preferLeft) const;

 private:
  LaneMovePlan moveSideways(int direction) const;
  std::vector<KestrunWidgetSpecV2> shifted(int lane, int section, int64_t fromOrder) const;
  std::vector<KestrunWidgetSpecV2> compacted(int lane, int section) const;
  std::vector<const KestrunWidgetSpecV2*> inSection(int lane, int section) const;
  bool isHalfAt(int lane, int section, int64_t z) const;
  KestrunWidgetSpecV2 self(std::optional<int> x, std::optional<int> y, int64_t z) const;

  KestrunWidgetSpecV2 widget_;
  LaneWidgetSize size_;
  std::vector<KestrunWidgetSpecV2> widgets_;
  int lane_;
  int section_;
};

}  // namespace kestrun
