#pragma once
// The "Widget actions" button of a dashboard tile and the menu it opens. The button shows while the tile
// is hovered (not on phone-sized screens), after a long press, or in edit mode; its menu entries and the
// menu itself come from the tile's owner.
#include <QFuture>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/kestrun_widgets/dashboard/dashboard_action_menu.h"
#include "core/widget_spec/widget_spec_v2.h"
#include "ui/kestrun_ui_library/context_menu/kestrun_menu_item.h"

namespace kestrun {

class FlagNotifier;

using DashboardContextMenuBuilder =
    std::function<QFuture<void>(QWidget* context, std::vector<DashboardActionButtonMenuItem> items, const MenuPosition& anchor)>;
using DashboardMenuItemBuilder = std::function<std::vector<DashboardActionButtonMenuItem>(
    QWidget* context, const KestrunWidgetSpecV2& specification, bool isEditing, bool isMobile, int laneIndex,
    int sectionIndex)>;
using DashboardIconButtonBuilder = std::function<QWidget*(QWidget* context, char32_t icon, std::function<void()> onPressed,
                                                          const QString& tooltip, double size)>;

// The kit's menu entries for tile menu entries (icon, label, tap, colours) and the kit's form of an anchor.
std::vector<KestrunMenuItem> toKestrunMenuItems(const std::vector<DashboardActionButtonMenuItem>& items);
KestrunMenuPosition toKestrunMenuPosition(const MenuPosition& position);
MenuPosition toMenuPosition(const KestrunMenuPosition& position);

class DashboardWidgetActionOverlay : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    KestrunWidgetSpecV2 specification;
    bool isEditing = false;
    DashboardContextMenuBuilder contextMenuBuilder;
    DashboardMenuItemBuilder menuItemBuilder;
    DashboardIconButtonBuilder iconButtonBuilder;  // the kit's icon button when empty
    int laneIndex = 0;
    int sectionIndex = 0;
    bool isMobile = false;
  };

  DashboardWidgetActionOverlay(FlagNotifier* isHovered, FlagNotifier* actionsVisible, Options options,
                               QWidget* parent = nullptr);

  void setEditing(bool editing);
  void setMobile(bool mobile);
  bool isEditing() const { return o_.isEditing; }
  bool isMobile() const { return o_.isMobile; }
  QWidget* actionButton() const { return button_; }
  // The button's handler: the owner's entries, each tapping with the button's anchor; no entries, no menu.
  QFuture<void> showActionsMenu();

 private:
  void refreshVisibility();

  FlagNotifier* hovered_;
  FlagNotifier* actionsVisible_;
  Options o_;
  QWidget* button_ = nullptr;
};

}  // namespace kestrun
