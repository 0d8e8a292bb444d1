// What the running app plugs into the navigation frame: the screens that exist are registered, and the
// openers of views not built yet stay empty, so the controls that only open them are not offered.
#include <gtest/gtest.h>

#include "app/shell/screen_registrations.h"
#include "core/integrations/connected_integrations_sync.h"
#include "core/integrations/guarded_sync_runner.h"
#include "core/integrations/sync_loading_controller.h"
#include "core/kernel/service_container.h"
#include "ui/features/home/dashboard_grid/kestrun_widget_widget_factory.h"
#include "ui/features/home/dashboard_widget/neighbour_widgets.h"
#include "ui/navigation/navigation_registry.h"
#include "ui/shared/widget_editor/filter_input_factory.h"
#include "ui/navigation/tag_openers.h"

namespace kestrun {
namespace {

TEST(ScreenRegistrationsTest, ExistingScreensAreRegisteredAndAbsentViewsStayEmpty) {
  NavigationRegistry registry;
  registerScreens(registry);

  // The dashboard dialogs and the shell's and account's hooks.
  EXPECT_TRUE(registry.home.showDashboardRenameDialog);
  EXPECT_TRUE(registry.home.showDashboardDeleteDialog);
  EXPECT_TRUE(registry.home.showImportDashboardDialog);
  EXPECT_TRUE(registry.home.showExportDashboardDialog);
  EXPECT_TRUE(registry.shell.toggleTheme);
  EXPECT_TRUE(registry.account.signOut);
  EXPECT_TRUE(registry.account.getActiveIntegrations);
  EXPECT_TRUE(registry.openers.manualImportTrainingSession);
  EXPECT_TRUE(registry.openers.openTrainingSessionDetailsById);
  EXPECT_TRUE(registry.openers.showLoginView);
  EXPECT_TRUE(registry.openers.loginView);
  // Query editors get their "Filters" section from the filter editor.
  EXPECT_TRUE(hasFilterInput());
  registerFilterInputFactory({});
  EXPECT_TRUE(registry.openers.showTagListDialog);
  EXPECT_TRUE(tagOpeners().showAssignTagDialog);
  EXPECT_TRUE(tagOpeners().showSimilarSessionsTaggingFlow);
  tagOpeners().reset();
  // The dashboard grid, lanes and phone list build their tiles through the registered factory.
  EXPECT_TRUE(ServiceContainer::instance().isRegistered<KestrunWidgetWidgetFactory>());
  ServiceContainer::instance().remove<KestrunWidgetWidgetFactory>();
  // The readiness tile shows its own content; the recent-sleep card waits for the sleep pages.
  EXPECT_TRUE(dashboardWidgetNeighbours().readinessContent);
  EXPECT_FALSE(dashboardWidgetNeighbours().sleepCardWithFuture);

  // Views of areas still to come: their pages are empty pages and their openers are absent.
  for (int page = MainPage::home; page <= MainPage::agentChat; ++page) EXPECT_FALSE(registry.pages.has(page)) << page;
  EXPECT_FALSE(registry.openers.showSettingsNavigation);
  EXPECT_FALSE(registry.openers.agentChat);
  EXPECT_FALSE(registry.integrations.syncFunction);

  // Without an account state the account lists no integrations and signing out does nothing.
  EXPECT_TRUE(registry.account.getActiveIntegrations().result().empty());
  registry.account.signOut();
}

// The refresh commands reach start-up's runner and progress controller by integration key, on workers.
TEST(ScreenRegistrationsTest, IntegrationHooksUseTheRegisteredRunner) {
  ServiceContainer& c = ServiceContainer::instance();
  auto progress = c.put(std::make_shared<SyncLoadingController>());
  std::vector<std::string> synced;
  c.put(std::make_shared<SyncFunction>([&synced](const AvailableIntegration& integration, const DateTimeRange&,
                                                 const AppleHealthSyncOptions&) -> SyncOutcome {
          synced.push_back(integration.name);
          if (integration.name == "oura") return SyncFailed{SyncError::alreadyInProgress()};
          return SyncSuccess{};
        }),
        kSyncFunctionTag);
  NavigationRegistry registry;
  registerScreens(registry);
  c.remove<SyncFunction>(kSyncFunctionTag);
  c.remove<SyncLoadingController>();

  EXPECT_EQ(registry.integrations.syncProgress, progress);
  const DateTimeRange range{DateTime::utc(2025, 3, 1), DateTime::utc(2025, 3, 28)};
  const SyncRunOutcome polar = registry.integrations.syncFunction("polar", range).result();
  EXPECT_TRUE(polar.success);
  const SyncRunOutcome oura = registry.integrations.syncFunction("oura", range).result();
  EXPECT_FALSE(oura.success);
  EXPECT_EQ(oura.message, SyncError::alreadyInProgress().message);
  EXPECT_FALSE(registry.integrations.syncFunction("strava", range).result().success);  // never reaches the runner
  EXPECT_EQ(synced, (std::vector<std::string>{"polar", "oura"}));

  registry.integrations.syncOAuthAndLocalIntegrations({"garmin", "strava"}, range).waitForFinished();
  EXPECT_EQ(synced.back(), "garmin");  // an unknown key is skipped; nothing local is connected here
  EXPECT_EQ(synced.size(), 3u);

  EXPECT_TRUE(registry.integrations.isIntegrationActive("kestrun").result());
  EXPECT_FALSE(registry.integrations.isIntegrationActive("strava").result());
}

}  // namespace
}  // namespace kestrun
