#pragma once
// Where the floating "Copy and describe changes" panel goes, and the state that says a widget is being
// copied. The panel is 400 wide and keeps 20 from its widget and from the screen's edges.
#include <optional>

#include "core/ui_rules/overlay_geometry.h"
#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {

// Copy mode is on for `sourceWidget`, which sits at this lane and section (grid: its layout x and y).
struct CopyWithAdditionsOverlayState {
  KestrunWidgetSpecV2 sourceWidget;
  int laneIndex = 0;
  int sectionIndex = 0;
};

// Offsets of the panel from the screen's edges; a side without a value is left to the other.
struct OverlayPosition {
  std::optional<double> left;
  std::optional<double> top;
  std::optional<double> right;
  bool operator==(const OverlayPosition&) const = default;
};

inline constexpr double kOverlayPanelWidth = 400;
inline constexpr double kOverlayPanelGap = 20;
inline constexpr double kOverlayPanelAssumedHeight = 350;
// Below this window width the floating AI panels are not shown.
inline constexpr double kAiOverlayMinWindowWidth = 900;

// `widget` is the source widget's rectangle as its distances from the screen's left, top, right and
// bottom edges. The panel goes right of the widget when 420 fit there, else left of it, else against the
// right edge; its top follows the widget's, kept inside the screen (the top edge wins on tiny screens).
OverlayPosition calculateOverlayPosition(const MenuPosition& widget, double screenWidth, double screenHeight);

// The copy panel's placement: the computed position, or 20 from the top and the right without a widget
// rectangle; `right` only when there is no `left`.
OverlayPosition copyPanelPlacement(const std::optional<MenuPosition>& widget, double screenWidth, double screenHeight);

}  // namespace kestrun
