#include "core/features/home/mobile/mobile_widget_frame.h"

#include "core/widget_spec/chart_presentation.h"
#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {

int64_t smallScreenHeightOf(MobileResizePreset preset) {
  switch (preset) {
    case MobileResizePreset::compact:
      return 2;
    case MobileResizePreset::tall:
      return 6;
    default:
      return 4;
  }
}

MobileResizePreset mobilePresetFromHeight(std::optional<int64_t> h) {
  if (!h) return MobileResizePreset::normal;
  if (*h <= 2) return MobileResizePreset::compact;
  if (*h >= 5) return MobileResizePreset::tall;
  return MobileResizePreset::normal;
}

MobileResizePreset mobilePresetOf(const KestrunWidgetSpecV2& widget) {
  return mobilePresetFromHeight(widget.layout().smallScreenHeight);
}

bool mobileFrameSupportsResize(WidgetView view) {
  switch (view) {
    case WidgetView::chart:
    case WidgetView::trainingSessionSamples:
    case WidgetView::clockGraph:
    case WidgetView::sessionMap:
    case WidgetView::basicCalendar:
    case WidgetView::progressCalendar:
    case WidgetView::table:
    case WidgetView::performanceManagement:
      return true;
    default:
      return false;
  }
}

MobileFrameSize mobileFrameSize(const KestrunWidgetSpecV2& widget, double width) {
  const int p = static_cast<int>(mobilePresetOf(widget));
  const auto fixed = [](double h) { return MobileFrameSize{h, h}; };
  const auto pick = [p](double a, double b, double c) { return p == 0 ? a : p == 1 ? b : c; };
  switch (widget.view()) {
    case WidgetView::chart: {
      const auto* chart = widget.presentationAs<ChartPresentation>();
      if (chart && chart->showLegend) return fixed(width * pick(0.8, 1.0, 1.3));
      return fixed(width * pick(0.55, 0.75, 1.2));
    }
    case WidgetView::trainingSessionSamples:
    case WidgetView::clockGraph:
      return fixed(width * pick(0.55, 0.75, 1.2));
    case WidgetView::sessionMap:
      return fixed(pick(220, 300, 380));
    case WidgetView::basicCalendar:
    case WidgetView::progressCalendar:
      return fixed(pick(260, 320, 420));
    case WidgetView::table:
      return fixed(pick(220, 280, 380));
    case WidgetView::performanceManagement:
      return fixed(pick(200, 280, 380));
    case WidgetView::note:
    case WidgetView::markdown:
    case WidgetView::trainingSessionTemplate:
      return {160, 360};
    default:
      return {96, 180};
  }
}

}  // namespace kestrun
