#include "core/features/home/utils/widget_position_calculator.h"

#include <algorithm>

#include "core/widget_spec/calendar_presentations.h"
#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {

double WidgetPositionCalculator::calculateGridScrollOffset(const KestrunWidgetSpecV2& widget, bool isSmallScreen,
                                                           double viewportHeight) const {
  const auto& l = widget.layout();
  const double y = static_cast<double>(isSmallScreen && l.smallScreenY ? *l.smallScreenY : l.y);
  const double h = static_cast<double>(isSmallScreen && l.smallScreenHeight ? *l.smallScreenHeight : l.height);
  const double pitch = isSmallScreen ? 180 : 110;
  const double top = y * pitch + 8;
  const double bottom = (y + h) * pitch + 8 + 8 * h;
  return std::max(0.0, (top + bottom) / 2 - viewportHeight / 2);
}

double WidgetPositionCalculator::calculateLaneScrollOffset(const KestrunWidgetSpecV2& widget,
                                                           const std::vector<KestrunWidgetSpecV2>& widgets,
                                                           bool isSmallScreen, double viewportHeight) const {
  const double unit = isSmallScreen ? 300 : 400;
  const auto& l = widget.layout();
  double offset = static_cast<double>(l.x) * unit + static_cast<double>(l.y) * unit * 0.5 + 16 + 60;
  std::vector<const KestrunWidgetSpecV2*> section;
  for (const auto& w : widgets)
    if (w.layout().x == l.x && w.layout().y == l.y) section.push_back(&w);
  std::stable_sort(section.begin(), section.end(), [](auto* a, auto* b) { return a->layout().z < b->layout().z; });
  for (const auto* w : section) {
    if (w->layout().z < l.z) {
      offset += getWidgetHeightForLane(*w) + 8;
    } else if (w->layout().z == l.z) {
      offset += getWidgetHeightForLane(*w) / 2;
      break;
    }
  }
  return std::max(0.0, offset - viewportHeight / 2);
}

double WidgetPositionCalculator::getWidgetHeightForLane(const KestrunWidgetSpecV2& widget) const {
  switch (widget.view()) {
    case WidgetView::progressBar: {
      const auto* bar = widget.presentationAs<ProgressBarPresentation>();
      return bar && bar->circular ? 250 : 200;
    }
    case WidgetView::chart:
    case WidgetView::progressCalendar:
    case WidgetView::sessionMap:
    case WidgetView::trainingSessionSamples: return 400;
    case WidgetView::table: return 350;
    case WidgetView::basicCalendar: return 500;
    case WidgetView::clockGraph: return 300;
    default: return 200;
  }
}

}  // namespace kestrun
