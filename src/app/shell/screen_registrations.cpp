#include "app/shell/screen_registrations.h"

#include <QtConcurrent/QtConcurrentRun>

#include "app/shell/content_gate.h"
#include "app/shell/session_page_registration.h"
#include "app/shell/theme_controller.h"
#include "core/account/auth_notifier.h"
#include "core/integrations/connected_integrations_sync.h"
#include "core/integrations/guarded_sync_runner.h"
#include "core/integrations/integration_connection.h"
#include "core/integrations/sync_loading_controller.h"
#include "core/kernel/service_container.h"
#include "ui/account/login_view.h"
#include "ui/features/dashboard/screens/dialogs/dashboard_delete_dialog.h"
#include "ui/features/dashboard/screens/dialogs/dashboard_rename_dialog.h"
#include "ui/features/filter/saved_filter_dialogs.h"
#include "ui/features/home/dashboard_widget/kestrun_widget_widget.h"
#include "ui/features/home/dashboard_widget/neighbour_widgets.h"
#include "ui/features/home/export/export_dialogs.h"
#include "ui/features/home/import/import_dashboard_dialog.h"
#include "ui/features/tags/assign_tag_dialog.h"
#include "ui/features/tags/similar_sessions_tagging_flow.h"
#include "ui/features/tags/tag_list_dialog.h"
#include "ui/features/training/details/manual_session_import.h"
#include "ui/features/wellness/readiness/readiness_widget_content.h"
#include "ui/shared/filter_input/filter_input.h"
#include "ui/navigation/navigation_registry.h"
#include "ui/navigation/tag_openers.h"

namespace kestrun {
namespace {

// The integration framework as the refresh commands, the palette and the top bar use it. The runner and
// the connection checks block, so they run on workers.
void registerIntegrations(IntegrationHooks& hooks) {
  ServiceContainer& c = ServiceContainer::instance();
  hooks.syncProgress = c.tryFind<SyncLoadingController>();
  hooks.isIntegrationActive = [](const std::string& name) {
    return QtConcurrent::run([name] {
      const auto integration = availableIntegrationNamed(name);
      return integration && isIntegrationActive(*integration);
    });
  };
  const auto runner = c.tryFind<SyncFunction>(kSyncFunctionTag);
  if (!runner) return;
  hooks.syncFunction = [runner](const std::string& name, const DateTimeRange& range) {
    return QtConcurrent::run([runner, name, range] {
      const auto integration = availableIntegrationNamed(name);
      if (!integration) return SyncRunOutcome{false, "Unknown integration: " + name};
      const SyncOutcome outcome = (*runner)(*integration, range, {});
      const SyncError* error = syncError(outcome);
      return SyncRunOutcome{error == nullptr, error ? error->message : std::string()};
    });
  };
  hooks.syncOAuthAndLocalIntegrations = [runner](const std::vector<std::string>& names, const DateTimeRange& range) {
    return QtConcurrent::run([runner, names, range] {
      std::vector<IntegrationWithMethod> connected;
      for (const std::string& name : names) connected.push_back({name});
      syncOAuthAndLocalIntegrations(*runner, connected, range);
    });
  };
}

}  // namespace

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

  registerIntegrations(registry.integrations);

  // Every query editor's "Filters" section embeds the one filter editor.
  registerFilterEditor();
  registerKestrunSavedFilterDialogs();  // its "Save as named filter" and "Show saved filters"

  // The sign-in view: the sidebar's account section, the welcome dialog, the start-up notice and the phone
  // account button reach it here.
  registry.openers.showLoginView = [](QWidget* context) { showLoginView(context); };
  registry.openers.loginView = []() -> QWidget* { return makeLoginPage(); };

  // Dashboards: the tiles of the grid, the lanes and the phone list.
  registerDashboardWidgetTiles();
  dashboardWidgetNeighbours().readinessContent = [] { return new ReadinessWidgetContent(); };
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

  // Sessions: the import command and the session page.
  registry.openers.manualImportTrainingSession = [] { runImportTrainingSessionCommand(); };
  registry.openers.openTrainingSessionDetailsById = [](const std::string& id) {
    openTrainingSessionDetailsById(id, QStringLiteral("Training session"));
  };

  // Tags: the tag list (palette, home, settings), the assign-tag dialog and the similar-sessions flow
  // (session page, tables, explorers).
  registry.openers.showTagListDialog = [](QWidget* context) { showTagListDialog(context); };
  tagOpeners().showAssignTagDialog = [](QWidget* context, const DateTime& date,
                                            const std::optional<std::string>& sessionId,
                                            std::function<void(const std::vector<TagModel>&)> onSave) {
    AssignTagDialog::show(context, date, sessionId, std::move(onSave));
  };
  tagOpeners().showSimilarSessionsTaggingFlow = [](QWidget* context, const std::vector<TagModel>& tags,
                                                       const std::string& sessionId) {
    showSimilarSessionsTaggingFlow(context, tags, sessionId);
  };

  // Last: what depends on the registrations above. A start-up notice offers "Sign in" once a sign-in view exists.
  if (registry.openers.showLoginView) ContentGate::setLoginViewOpener(registry.openers.showLoginView);
}

}  // namespace kestrun
