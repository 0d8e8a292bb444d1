#include "ui/features/home/dashboard_grid/dashboard_widget_with_action_buttons.h"

#include "core/features/home/dashboard_grid/dashboard_tile_menu.h"
#include "core/features/home/usecases/widget_generation_use_cases.h"
#include "ui/features/home/dashboard_grid/kestrun_widget_widget_factory.h"
#include "ui/features/home/dashboard_host.h"
#include "ui/features/home/providers/home_dashboard_scope.h"
#include "ui/kestrun_ui_library/context_menu/kit_context_menu.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/utils/app_device_class.h"

namespace kestrun::home {

DashboardTileCallbacks tileCallbacksFrom(const HomeDashboardActions& actions, QWidget* fullScreenContext) {
  DashboardTileCallbacks c;
  c.onEditWidget = actions.onEditWidget;
  c.onShowFullScreen = [show = actions.onShowFullScreen, context = QPointer<QWidget>(fullScreenContext)](
                           const KestrunWidgetSpecV2& spec) {
    if (show) show(spec, context);
  };
  c.onCopyWidget = actions.onCopyWidget;
  c.onCopyWithChanges = actions.onCopyWithChanges;
  c.onCopyWithChangesAt = actions.onCopyWithChangesAt;
  c.onAttachToAiChat = actions.onAttachToAiChat;
  return c;
}

std::vector<DashboardActionButtonMenuItem> DashboardWidgetWithActionButtons::menuItems(
    DashboardHost* rawHost, const DashboardTileCallbacks& callbacks, QWidget* context,
    const KestrunWidgetSpecV2& specification) {
  const QPointer<DashboardHost> host(rawHost);
  DashboardTileMenuActions actions;
  actions.refresh = [host](const KestrunWidgetSpecV2& spec) {
    if (host) host->reloadWidgetData(spec);
  };
  actions.edit = callbacks.onEditWidget;
  actions.fullScreen = callbacks.onShowFullScreen;
  actions.exportWidget = [host](const KestrunWidgetSpecV2& spec) {
    if (host) host->showExportWidgetDialog(spec);
  };
  actions.copy = callbacks.onCopyWidget;
  if (isCopyWidgetWithAdditionsAvailable()) {
    actions.copyWithChanges = callbacks.onCopyWithChanges;
    actions.copyWithChangesAt = callbacks.onCopyWithChangesAt;
  }
  actions.attachToAiChat = callbacks.onAttachToAiChat;
  actions.remove = [host](const std::string& id) {
    if (host) removeDashboardWidgetById(*host, id);
  };
  return buildDashboardTileMenuItems(specification, isAppMobileSize(context), ThemeManager::instance().brightness(),
                                     actions);
}

DashboardWidgetWithActionButtons::DashboardWidgetWithActionButtons(DashboardHost* host,
                                                                   const KestrunWidgetSpecV2& specification,
                                                                   DashboardTileCallbacks callbacks, bool isEditing,
                                                                   QWidget* parent)
    : kestrun::DashboardWidgetWithActionButtons(
          Options{
              .specification = specification,
              .widgetBuilder = [](QWidget*, const KestrunWidgetSpecV2& spec) { return buildKestrunWidgetWidget(spec); },
              .iconButtonBuilder = {},
              .contextMenuBuilder =
                  [](QWidget* context, std::vector<DashboardActionButtonMenuItem> items, const MenuPosition& anchor) {
                    return showKestrunContextMenu(context, toKestrunMenuItems(items), true, std::nullopt,
                                                  toKestrunMenuPosition(anchor));
                  },
              .menuItemBuilder =
                  [host = QPointer<DashboardHost>(host), callbacks](QWidget* context, const KestrunWidgetSpecV2& spec,
                                                                     bool, bool, int, int) {
                    return menuItems(host, callbacks, context, spec);
                  },
              .extraOverlayBuilder = {},
              .isMobile = isAppMobileSize(parent),
              .isEditing = isEditing,
          },
          parent) {}

void DashboardWidgetWithActionButtons::resizeEvent(QResizeEvent* e) {
  kestrun::DashboardWidgetWithActionButtons::resizeEvent(e);
  setMobile(isAppMobileSize(this));
}

}  // namespace kestrun::home
