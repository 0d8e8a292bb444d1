#pragma once
// The builders that bind the library's lane view to the home page: tile contents of the current widget
// versions, the kit's icon buttons and context menu, and the lane tile menu.
#include "core/features/home/dashboard_lanes/lane_tile_menu.h"
#include "ui/kestrun_ui_library/dashboard_lanes/lane_builders.h"

namespace kestrun {

class DashboardHost;

class KestrunDashboardAdapters {
 public:
  static DashboardWidgetWithActionButtons::WidgetBuilder createWidgetBuilder(DashboardHost* host);
  // Icon size 16 when none is given (0).
  static DashboardIconButtonBuilder createIconButtonBuilder();
  static DashboardContextMenuBuilder createContextMenuBuilder();
  static DashboardMenuItemBuilder createMenuItemBuilder(DashboardHost* host, TileMenuAction edit,
                                                        std::function<void(const std::string&)> remove,
                                                        TileMenuAction fullScreen, TileMenuAction update);
  static std::vector<DashboardActionButtonMenuItem> buildMenuItems(DashboardHost* host, QWidget* context,
                                                                   const KestrunWidgetSpecV2& specification,
                                                                   bool isEditing, int laneIndex, int sectionIndex,
                                                                   const LaneTileMenuActions& actions);
};

}  // namespace kestrun
