#pragma once
// The tile menu of a lane dashboard: refresh, edit, full screen, export, copy, copy-and-describe-changes
// (only with a copy service), the half/full width toggle in edit mode, and remove. Entries act on the
// current version of the widget; a widget that is gone gets no menu.
#include <functional>
#include <string>
#include <vector>

#include "core/kestrun_widgets/dashboard/dashboard_action_menu.h"

namespace kestrun {

struct LaneTileMenuActions {
  TileMenuAction refresh;
  TileMenuAction edit;
  TileMenuAction fullScreen;
  TileMenuAction exportWidget;
  TileMenuAction copy;
  TileMenuAction copyAndDescribeChanges;  // empty: no entry
  TileMenuAction update;
  std::function<void(const std::string& id)> remove;
};

namespace lane_menu_glyph {
inline constexpr char32_t makeHalf = 0xE098;
inline constexpr char32_t makeFull = 0xE167;
}  // namespace lane_menu_glyph

std::vector<DashboardActionButtonMenuItem> buildLaneTileMenuItems(
    const std::vector<KestrunWidgetSpecV2>& currentWidgets, const KestrunWidgetSpecV2& specification, bool isEditing,
    Brightness brightness, const LaneTileMenuActions& actions);

}  // namespace kestrun
