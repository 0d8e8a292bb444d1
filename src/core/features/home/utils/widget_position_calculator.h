#pragma once
// Estimates of the scroll offset that brings a widget into the middle of the dashboard's viewport.
#include <vector>

namespace kestrun {

class KestrunWidgetSpecV2;

class WidgetPositionCalculator {
 public:
  // Grid dashboards: rows of 110 px (180 on a small screen) plus 8 px gaps.
  double calculateGridScrollOffset(const KestrunWidgetSpecV2& widget, bool isSmallScreen, double viewportHeight) const;
  // Lane dashboards: lanes and sections of 400 px units (300 on a small screen) and the estimated heights
  // of the widgets above it in its section.
  double calculateLaneScrollOffset(const KestrunWidgetSpecV2& widget, const std::vector<KestrunWidgetSpecV2>& widgets,
                                   bool isSmallScreen, double viewportHeight) const;
  // Estimated tile height of the widget's view in a lane.
  double getWidgetHeightForLane(const KestrunWidgetSpecV2& widget) const;
};

}  // namespace kestrun
