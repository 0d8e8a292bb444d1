#include "ui/features/home/dashboard_lanes/kestrun_dashboard_adapters.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/features/home/usecases/widget_generation_use_cases.h"
#include "ui/features/home/dashboard_grid/kestrun_widget_widget_factory.h"
#include "ui/features/home/dashboard_host.h"
#include "ui/features/home/providers/home_dashboard_scope.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/context_menu/kit_context_menu.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

DashboardWidgetWithActionButtons::WidgetBuilder KestrunDashboardAdapters::createWidgetBuilder(DashboardHost* rawHost) {
  return [host = QPointer<DashboardHost>(rawHost)](QWidget*, const KestrunWidgetSpecV2& spec) -> QWidget* {
    if (host)
      for (const auto& w : host->currentDashboardWidgets())
        if (w.id() == spec.id()) return buildKestrunWidgetWidget(w);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("laneWidgetNotFound"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#laneWidgetNotFound { border: 1px solid #F44336; border-radius: 4px; }"));
    auto* col = new QVBoxLayout(box);
    auto* text = new QLabel(QString::fromStdString("Widget not found: " + spec.id()));
    text->setStyleSheet(QStringLiteral("color: #F44336; font-size: 12px;"));
    col->addWidget(text, 0, Qt::AlignCenter);
    return box;
  };
}

DashboardIconButtonBuilder KestrunDashboardAdapters::createIconButtonBuilder() {
  return [](QWidget*, char32_t icon, std::function<void()> onPressed, const QString& tooltip, double size) -> QWidget* {
    KestrunIconButton::Options o;
    o.tooltip = tooltip;
    o.size = size > 0 ? size : 16;
    return new KestrunIconButton(icon, std::move(onPressed), o);
  };
}

DashboardContextMenuBuilder KestrunDashboardAdapters::createContextMenuBuilder() {
  return [](QWidget* context, std::vector<DashboardActionButtonMenuItem> items, const MenuPosition& anchor) {
    return showKestrunContextMenu(context, toKestrunMenuItems(items), true, std::nullopt, toKestrunMenuPosition(anchor));
  };
}

DashboardMenuItemBuilder KestrunDashboardAdapters::createMenuItemBuilder(DashboardHost* rawHost, TileMenuAction edit,
                                                                         std::function<void(const std::string&)> remove,
                                                                         TileMenuAction fullScreen, TileMenuAction update) {
  LaneTileMenuActions actions;
  actions.edit = std::move(edit);
  actions.remove = std::move(remove);
  actions.fullScreen = std::move(fullScreen);
  actions.update = std::move(update);
  return [host = QPointer<DashboardHost>(rawHost), actions](QWidget* context, const KestrunWidgetSpecV2& spec,
                                                            bool isEditing, bool, int lane, int section) {
    return buildMenuItems(host, context, spec, isEditing, lane, section, actions);
  };
}

std::vector<DashboardActionButtonMenuItem> KestrunDashboardAdapters::buildMenuItems(
    DashboardHost* rawHost, QWidget* rawContext, const KestrunWidgetSpecV2& spec, bool isEditing, int lane, int section,
    const LaneTileMenuActions& given) {
  if (!rawHost) return {};
  const QPointer<DashboardHost> host(rawHost);
  const QPointer<QWidget> context(rawContext);
  LaneTileMenuActions a = given;
  a.refresh = [host](const KestrunWidgetSpecV2& w) {
    if (host) host->reloadWidgetData(w);
  };
  a.exportWidget = [host](const KestrunWidgetSpecV2& w) {
    if (host) host->showExportWidgetDialog(w);
  };
  a.copy = [host](const KestrunWidgetSpecV2& w) {
    if (host) host->copyWidget(w);
  };
  if (isCopyWidgetWithAdditionsAvailable())
    a.copyAndDescribeChanges = [host, context, lane, section](const KestrunWidgetSpecV2& w) {
      openCopyWithChangesChat(host, context, w, lane, section);
    };
  return buildLaneTileMenuItems(rawHost->currentDashboardWidgets(), spec, isEditing,
                                ThemeManager::instance().brightness(), a);
}

}  // namespace kestrun
