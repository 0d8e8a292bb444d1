#include "core/features/home/dashboard_lanes/lane_tile_menu.h"

#include <algorithm>

#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {

std::vector<DashboardActionButtonMenuItem> buildLaneTileMenuItems(
    const std::vector<KestrunWidgetSpecV2>& currentWidgets, const KestrunWidgetSpecV2& spec, bool isEditing,
    Brightness brightness, const LaneTileMenuActions& a) {
  const auto it = std::find_if(currentWidgets.begin(), currentWidgets.end(),
                               [&](const KestrunWidgetSpecV2& w) { return w.id() == spec.id(); });
  if (it == currentWidgets.end()) return {};
  const KestrunWidgetSpecV2 current = *it;
  const auto on = [](const TileMenuAction& action, const KestrunWidgetSpecV2& w) {
    return [action, w] {
      if (action) action(w);
    };
  };
  std::vector<DashboardActionButtonMenuItem> items{
      {.id = "refresh", .label = "Refresh widget", .icon = tile_glyph::refresh, .onTap = on(a.refresh, current)},
      {.id = "edit", .label = "Edit widget", .icon = tile_glyph::edit, .onTap = on(a.edit, spec)},
      {.id = "fullscreen", .label = "Show fullscreen", .icon = tile_glyph::fullscreen, .onTap = on(a.fullScreen, spec)},
      {.id = "export", .label = "Export widget", .icon = tile_glyph::exportWidget, .onTap = on(a.exportWidget, current)},
      {.id = "copy", .label = "Copy widget", .icon = tile_glyph::copy, .onTap = on(a.copy, current)},
  };
  if (a.copyAndDescribeChanges) {
    const Argb accent = aiAccentColor(brightness);
    items.push_back({.id = "copy-and-describe-changes",
                     .label = "Copy and describe changes",
                     .icon = tile_glyph::copyAndDescribe,
                     .onTap = on(a.copyAndDescribeChanges, current),
                     .iconColor = accent,
                     .textColor = accent});
  }
  if (isEditing) {
    const bool full = spec.layout().width > 2;
    items.push_back({.id = "toggle-size",
                     .label = full ? "Make half-width" : "Make full-width",
                     .icon = full ? lane_menu_glyph::makeHalf : lane_menu_glyph::makeFull,
                     .onTap = on(a.update, spec.copyWithLayout({.width = full ? 2 : 4}))});
  }
  items.push_back({.id = "remove",
                   .label = "Remove widget",
                   .icon = tile_glyph::remove,
                   .onTap = [remove = a.remove, id = spec.id()] {
                     if (remove) remove(id);
                   },
                   .isDestructive = true});
  return items;
}

}  // namespace kestrun
