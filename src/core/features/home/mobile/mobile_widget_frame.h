#pragma once
// The phone-sized list's tile sizes: three size presets written as small-screen heights, and the frame
// each view gets at full width for a preset.
#include <cstdint>
#include <optional>

#include "core/widget_spec/widget_view.h"

namespace kestrun {

class KestrunWidgetSpecV2;

enum class MobileResizePreset { compact, normal, tall };

// compact 2, normal 4, tall 6.
int64_t smallScreenHeightOf(MobileResizePreset preset);
// Absent: normal; <= 2 compact; >= 5 tall; else normal.
MobileResizePreset mobilePresetFromHeight(std::optional<int64_t> smallScreenHeight);
MobileResizePreset mobilePresetOf(const KestrunWidgetSpecV2& widget);

// Charts, samples, clock graphs, maps, calendars, tables and performance management.
bool mobileFrameSupportsResize(WidgetView view);

// A fixed height for the tile, or a range that the content picks from.
struct MobileFrameSize {
  double minHeight = 0;
  double maxHeight = 0;
  bool fixed() const { return minHeight == maxHeight; }
};
MobileFrameSize mobileFrameSize(const KestrunWidgetSpecV2& widget, double width);

}  // namespace kestrun
