#include "core/kestrun_widgets/dashboard/dashboard_action_menu.h"

#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {

void DashboardActionButtonMenuItem::invokeTap(const MenuPosition& anchor) const {
  if (onTapAt) {
    onTapAt(anchor);
  } else if (onTap) {
    onTap();
  }
}

std::string DashboardActionButtonMenuItem::toString() const {
  return "DashboardActionButtonMenuItem(id: " + id + ", label: " + label +
         ", isDestructive: " + (isDestructive ? "true" : "false") + ")";
}

std::vector<DashboardActionButtonMenuItem> DashboardMenuHelper::buildCommonItems(
    bool isMobile, TileMenuAction copy, TileMenuAction copyWithChanges, TileMenuAction edit,
    TileMenuAction exportWidget, TileMenuAction refresh, std::function<void(const std::string&)> remove,
    TileMenuAction fullScreen, const KestrunWidgetSpecV2& specification) {
  auto bound = [&specification](TileMenuAction action) -> std::function<void()> {
    return [action = std::move(action), specification] {
      if (action) action(specification);
    };
  };
  std::vector<DashboardActionButtonMenuItem> items;
  items.push_back({"refresh", "Refresh widget", tile_glyph::refresh, bound(std::move(refresh))});
  items.push_back({"edit", "Edit widget", tile_glyph::edit, bound(std::move(edit))});
  items.push_back({"fullscreen", "Show fullscreen", tile_glyph::fullscreen, bound(std::move(fullScreen))});
  items.push_back({"export", "Export widget", tile_glyph::exportWidget, bound(std::move(exportWidget))});
  if (!isMobile) {
    items.push_back({"copy", "Copy widget", tile_glyph::copy, bound(std::move(copy))});
    items.push_back({"copy-with-changes", "Copy widget with changes", tile_glyph::copyWithChanges,
                     bound(std::move(copyWithChanges))});
  }
  items.push_back({"remove", "Remove widget", tile_glyph::remove,
                   [remove = std::move(remove), id = specification.id()] {
                     if (remove) remove(id);
                   },
                   true});
  return items;
}

std::vector<DashboardActionButtonMenuItem> DashboardMenuHelper::bindToAnchor(
    const std::vector<DashboardActionButtonMenuItem>& items, const MenuPosition& anchor) {
  std::vector<DashboardActionButtonMenuItem> out;
  out.reserve(items.size());
  for (const auto& item : items) {
    DashboardActionButtonMenuItem copy = item;
    copy.onTapAt = nullptr;
    copy.onTap = [item, anchor] { item.invokeTap(anchor); };
    out.push_back(std::move(copy));
  }
  return out;
}

}  // namespace kestrun
