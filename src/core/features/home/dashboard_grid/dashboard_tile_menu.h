#pragma once
// The action menu of the home page's dashboard tiles (grid and phone-sized list): the shared entries bound
// to the home page, the AI chat attachment after "Export widget", and copy-with-changes turned into the
// AI accent entry that opens its chat beside the actions button. AI entries appear only when their
// callbacks are given.
#include <functional>
#include <string>
#include <vector>

#include "core/kestrun_widgets/dashboard/dashboard_action_menu.h"

namespace kestrun {

struct DashboardTileMenuActions {
  TileMenuAction refresh;
  TileMenuAction edit;
  TileMenuAction fullScreen;
  TileMenuAction exportWidget;
  TileMenuAction copy;
  // Both empty: no copy-with-changes entry (no copy service is available).
  TileMenuAction copyWithChanges;
  std::function<void(const KestrunWidgetSpecV2&, const MenuPosition& anchor)> copyWithChangesAt;
  // Empty: no "attach-to-ai" entry (no AI chat to attach to).
  TileMenuAction attachToAiChat;
  std::function<void(const std::string& id)> remove;
};

std::vector<DashboardActionButtonMenuItem> buildDashboardTileMenuItems(const KestrunWidgetSpecV2& specification,
                                                                       bool isMobile, Brightness brightness,
                                                                       const DashboardTileMenuActions& actions);

}  // namespace kestrun
