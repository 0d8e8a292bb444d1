#include "app/shell/screen_registrations.h"

#include <QtConcurrent/QtConcurrentRun>

#include "app/shell/content_gate.h"
#include "app/shell/theme_controller.h"
#include "core/account/auth_notifier.h"
#include "core/kernel/service_container.h"
#include "ui/features/dashboard/screens/dialogs/dashboard_delete_dialog.h"
#include "ui/features/dashboard/screens/dialogs/dashboard_rename_dialog.h"
#include "ui/features/home/export/export_dialogs.h"
#include "ui/features/home/import/import_dashboard_dialog.h"
#include "ui/navigation/navigation_registry.h"

namespace kestrun {

void registerScreens(NavigationRegistry& registry) {
  registry.shell.toggleTheme = [] {
    if (auto theme = ServiceContainer::instance().tryFind<ThemeController>()) theme->toggleTheme();
  };

  // Account: the account state signs out and lists the account's connected integrations (after a reload of
  // the user, so on a worker).
  registry.account.signOut = [] {
    if (auto auth = ServiceContainer::instance().tryFind<AuthNotifier>()) auth->signOut();
  };
  registry.account.getActiveIntegrations = [] {
    auto auth = ServiceContainer::instance().tryFind<AuthNotifier>();
    if (!auth) return QtFuture::makeReadyFuture(std::vector<std::string>());
    return QtConcurrent::run([auth] {
      std::vector<std::string> names;
      for (const auto& integration : auth->getActiveIntegrations()) names.push_back(integration.name);
      return names;
    });
  };

  // Dashboards.
  registry.home.showDashboardRenameDialog = [](QWidget* context, const std::string& currentName,
                                               std::function<void(const std::string&)> onRename) {
    return DashboardRenameDialog::show(context, currentName, std::move(onRename));
  };
  registry.home.showDashboardDeleteDialog = [](QWidget* context, std::function<void()> onConfirm) {
    return DashboardDeleteDialog::show(context, std::move(onConfirm));
  };
  registry.home.showImportDashboardDialog = [](QWidget* context, std::function<void(const DashboardImportResult&)> onImport) {
    return ImportDashboardDialog::show(context, std::move(onImport));
  };
  registry.home.showExportDashboardDialog = [](QWidget* context, const std::string& name,
                                               const HomeScreenPieces::WidgetSpecs& widgets) {
    return showExportDashboardDialog(context, name, widgets);
  };

  // Last: what depends on the registrations above. A start-up notice offers "Sign in" once a sign-in view exists.
  if (registry.openers.showLoginView) ContentGate::setLoginViewOpener(registry.openers.showLoginView);
}

}  // namespace kestrun
