#include "ui/navigation/commands/global_menu_action_coordinator.h"

#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/navigation/commands/command_palette.h"
#include "ui/navigation/kestrun_app_navigator.h"
#include "ui/navigation/main_navigation_controller.h"
#include "ui/navigation/navigation_registry.h"

namespace kestrun {

std::shared_ptr<GlobalMenuActionCoordinator> GlobalMenuActionCoordinator::to() {
  return ServiceContainer::instance().find<GlobalMenuActionCoordinator>();
}

void GlobalMenuActionCoordinator::openCommandPalette() {
  if (QWidget* context = KestrunAppNavigator::current()) showCommandDialog(context);
}

void GlobalMenuActionCoordinator::refreshDashboard() {
  if (auto navigation = ServiceContainer::instance().tryFind<MainNavigationController>())
    navigation->runDashboardRefreshAction();
}

void GlobalMenuActionCoordinator::openSettings() {
  QWidget* context = KestrunAppNavigator::current();
  const auto& open = navigationRegistry().openers.showSettingsNavigation;
  if (context && open) open(context);
}

void GlobalMenuActionCoordinator::importTrainingFile() {
  if (const auto& import = navigationRegistry().openers.manualImportTrainingSession) import();
}

void GlobalMenuActionCoordinator::openHelpPlaceholder() {
  if (QWidget* context = KestrunAppNavigator::current())
    showKestrunInfoSnackbar(context, QStringLiteral(
        "Kestrun Help: Help menu integration is coming soon. Use Command Palette for now."));
}

}  // namespace kestrun
