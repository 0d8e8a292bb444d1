#pragma once
// The home page's dashboard tile for the grid and the phone-sized list: the library tile bound to the home
// page controller and the dashboard actions. Refresh, export and remove go to the controller; the other
// entries to the callbacks. AI entries appear only while their services exist: copy-with-changes needs a
// registered copy use case, attach-to-ai an attach callback.
#include <QPointer>
#include <functional>

#include "ui/kestrun_ui_library/dashboard_grid/dashboard_widget_with_action_buttons.h"

namespace kestrun {

class DashboardHost;
struct HomeDashboardActions;

namespace home {

struct DashboardTileCallbacks {
  TileMenuAction onEditWidget;
  TileMenuAction onShowFullScreen;
  TileMenuAction onCopyWidget;
  TileMenuAction onCopyWithChanges;
  std::function<void(const KestrunWidgetSpecV2&, const MenuPosition& anchor)> onCopyWithChangesAt;
  TileMenuAction onAttachToAiChat;  // empty: no AI chat to attach to
};

// The callbacks of a tile from the dashboard actions; full screen opens with `fullScreenContext`.
DashboardTileCallbacks tileCallbacksFrom(const HomeDashboardActions& actions, QWidget* fullScreenContext);

class DashboardWidgetWithActionButtons : public kestrun::DashboardWidgetWithActionButtons {
  Q_OBJECT
 public:
  DashboardWidgetWithActionButtons(DashboardHost* host, const KestrunWidgetSpecV2& specification,
                                   DashboardTileCallbacks callbacks, bool isEditing, QWidget* parent = nullptr);

  // The tile's menu as the actions button would open it from `context`.
  static std::vector<DashboardActionButtonMenuItem> menuItems(DashboardHost* host, const DashboardTileCallbacks& callbacks,
                                                              QWidget* context, const KestrunWidgetSpecV2& specification);

 protected:
  // The window may have crossed the phone-sized line.
  void resizeEvent(QResizeEvent*) override;
};

}  // namespace home
}  // namespace kestrun
