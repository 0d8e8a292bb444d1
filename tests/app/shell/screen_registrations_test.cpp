// What the running app plugs into the navigation frame: the screens that exist are registered, and the
// openers of views not built yet stay empty, so the controls that only open them are not offered.
#include <gtest/gtest.h>

#include "app/shell/screen_registrations.h"
#include "ui/navigation/navigation_registry.h"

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

  // Views of areas still to come: their pages are empty pages and their openers are absent.
  for (int page = MainPage::home; page <= MainPage::agentChat; ++page) EXPECT_FALSE(registry.pages.has(page)) << page;
  EXPECT_FALSE(registry.openers.showSettingsNavigation);
  EXPECT_FALSE(registry.openers.showLoginView);
  EXPECT_FALSE(registry.openers.agentChat);
  EXPECT_FALSE(registry.openers.openTrainingSessionDetailsById);
  EXPECT_FALSE(registry.integrations.syncFunction);

  // Without an account state the account lists no integrations and signing out does nothing.
  EXPECT_TRUE(registry.account.getActiveIntegrations().result().empty());
  registry.account.signOut();
}

}  // namespace
}  // namespace kestrun
