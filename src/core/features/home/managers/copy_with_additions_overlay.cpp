#include "core/features/home/managers/copy_with_additions_overlay.h"

#include <algorithm>

namespace kestrun {

OverlayPosition calculateOverlayPosition(const MenuPosition& widget, double screenWidth, double screenHeight) {
  constexpr double room = kOverlayPanelWidth + kOverlayPanelGap;
  OverlayPosition out;
  if (widget.right >= room) {
    out.left = screenWidth - widget.right + kOverlayPanelGap;
  } else if (widget.left >= room) {
    out.right = screenWidth - widget.left + kOverlayPanelGap;
  } else {
    out.right = kOverlayPanelGap;
  }
  // Explicit min then max: on screens lower than 390 the two limits cross and the top edge must win.
  double top = std::min(widget.top, screenHeight - kOverlayPanelAssumedHeight - kOverlayPanelGap);
  top = std::max(top, kOverlayPanelGap);
  out.top = top;
  return out;
}

OverlayPosition copyPanelPlacement(const std::optional<MenuPosition>& widget, double screenWidth, double screenHeight) {
  const OverlayPosition computed = widget ? calculateOverlayPosition(*widget, screenWidth, screenHeight) : OverlayPosition{};
  OverlayPosition out;
  out.left = computed.left;
  out.top = computed.top.value_or(kOverlayPanelGap);
  if (!out.left) out.right = computed.right.value_or(kOverlayPanelGap);
  return out;
}

}  // namespace kestrun
