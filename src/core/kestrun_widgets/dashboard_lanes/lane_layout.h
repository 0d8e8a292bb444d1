#pragma once
// How the lane view places lanes for an available width: stacked at 600 or less, else balanced columns of
// lanes 480..1040 wide (plus 16 of padding) filled shortest-column-first by an estimate of each lane's
// height.
#include <vector>

#include "core/kestrun_widgets/dashboard_lanes/lane_widget.h"

namespace kestrun {

struct LaneLayout {
  static constexpr double kStackedMaxWidth = 600;
  static constexpr double kMinLaneWidth = 480;
  static constexpr double kMaxLaneWidth = 1040;
  static constexpr double kLanePadding = 16;

  static bool isStacked(double availableWidth) { return availableWidth <= kStackedMaxWidth; }
  // floor(W / 496), at least 1.
  static int maxLanesThatFit(double availableWidth);
  // (W - 16 n) / n within 480..1040.
  static double laneWidth(double availableWidth, int columns);
  // Sections add 24, rows their tallest tile + 8; unknown widgets count 200.
  static double estimateLaneHeight(const DashboardLaneRenderable& lane, const std::vector<KestrunWidgetSpecV2>& widgets);

  struct Columns {
    double laneWidth = 0;
    std::vector<std::vector<int>> lanes;  // per column, positions into the lane list
  };
  // Lanes in ascending index: the first n in order, then each to the column with the smallest total (the
  // leftmost on a tie); every lane adds its estimate plus 16.
  static Columns balanceColumns(const std::vector<DashboardLaneRenderable>& lanes,
                                const std::vector<KestrunWidgetSpecV2>& widgets, double availableWidth);
};

}  // namespace kestrun
