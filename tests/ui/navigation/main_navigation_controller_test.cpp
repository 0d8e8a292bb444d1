// The main navigation's state: destination and page rules, the width rule on a fake clock, phone tabs, the
// page count with the AI features, the dashboard refresh and the two hot keys.
#include <QPromise>

#include "shell_test_support.h"
#include "ui/navigation/sidebar/desktop_sidebar_navigation.h"

using namespace kestrun;
using namespace kestrun::test;
using std::chrono::milliseconds;

class MainNavigationControllerTest : public ShellFixture {};

TEST_F(MainNavigationControllerTest, DestinationsPagesAndPhoneTabs) {
  std::vector<QString> labels;
  for (const auto& d : destinations()) labels.push_back(d.label);
  EXPECT_EQ(labels, (std::vector<QString>{"Home", "Explore", "Planning", "Integrations", "Settings"}));
  EXPECT_EQ(desktopDestinations().size(), 4u);
  EXPECT_EQ(getMobileDestinations(true).size(), 4u);
  EXPECT_EQ(getMobileDestinations(false)[1].label, "Integrations");

  struct PageCase {
    const char* label;
    int position;
    std::optional<int> sub;
    int page;
  };
  for (const PageCase& c : {PageCase{"Explore", 1, 0, 1}, PageCase{"Explore", 1, 3, 4}, PageCase{"Settings", 4, 0, 7},
                            PageCase{"Settings", 4, 4, 11}, PageCase{"Home", 0, {}, 0}, PageCase{"Explore", 1, {}, 1},
                            PageCase{"Planning", 2, {}, 5}, PageCase{"Integrations", 3, {}, 6},
                            PageCase{"Settings", 4, {}, 7}, PageCase{"Other", 9, {}, 9}})
    EXPECT_EQ(destinationPage(c.label, c.position, c.sub), c.page) << c.label << " " << c.sub.value_or(-1);

  // Phone tabs: the selection rule and its inverse.
  EXPECT_EQ(pageOfPhoneTab(1, true), 12);
  EXPECT_EQ(pageOfPhoneTab(3, true), 7);
  EXPECT_EQ(pageOfPhoneTab(3, false), std::nullopt);
  EXPECT_EQ(pageOfPhoneTab(1, false), 6);
  EXPECT_EQ(phoneTabOfPage(9, true), 0);  // Custom Metrics settings marks Home
  EXPECT_EQ(phoneTabOfPage(12, false), 0);
  EXPECT_EQ(phoneTabOfPage(6, true), 2);
  EXPECT_EQ(phoneTabOfPage(7, false), 2);
  EXPECT_EQ(desktopPageTitle(4), "My Routes");
  EXPECT_EQ(desktopPageTitle(8), "");
  EXPECT_EQ(desktopPageTitle(0), "");
}

TEST_F(MainNavigationControllerTest, SelectionOnPhoneLayoutsReadsTabs) {
  MainNavigationController nav(nullptr);
  registerSettings(false);
  nav.setMobileLayout(true);
  nav.handleScreenChanged(3);
  EXPECT_EQ(nav.selectedIndex(), 0);  // no such tab without the chat
  nav.handleScreenChanged(1);
  EXPECT_EQ(nav.selectedIndex(), 6);
  ServiceContainer::instance().deleteAll();
  registerSettings(true);
  nav.handleScreenChanged(3);
  EXPECT_EQ(nav.selectedIndex(), 7);
  nav.setMobileLayout(false);
  nav.handleScreenChanged(9);
  EXPECT_EQ(nav.selectedIndex(), 9);
}

TEST_F(MainNavigationControllerTest, PageCountFollowsTheAiFeatures) {
  MainNavigationController nav(nullptr);
  EXPECT_TRUE(nav.aiFeaturesEnabled());  // no settings state: on
  EXPECT_EQ(nav.pageCount(), 13);
  registerSettings(false);
  EXPECT_EQ(nav.pageCount(), 12);
}

TEST_F(MainNavigationControllerTest, WidthRuleOnTheFakeClock) {
  struct Case {
    double width;
    bool expanded;
  };
  for (const Case& c : {Case{1199, false}, Case{1200, true}, Case{1440, true}}) {
    MainNavigationController nav(nullptr);
    nav.initializeWindowWidth(c.width);
    nav.initializeWindowWidth(500);  // later calls do nothing
    EXPECT_EQ(nav.isNavigationExpanded(), c.expanded) << c.width;
    EXPECT_EQ(nav.windowWidth(), c.width);
  }

  ManualTimers timers;
  MainNavigationController nav(nullptr, timers.factory());
  nav.initializeWindowWidth(1400);
  nav.updateWindowWidth(1250);
  timers.advance(milliseconds(100));
  nav.updateWindowWidth(1100);  // restarts the 150 ms
  timers.advance(milliseconds(149));
  EXPECT_TRUE(nav.isNavigationExpanded());
  EXPECT_EQ(nav.windowWidth(), 1400);
  timers.advance(milliseconds(1));
  EXPECT_FALSE(nav.isNavigationExpanded());
  EXPECT_EQ(nav.windowWidth(), 1100);
  nav.updateWindowWidth(1500);  // widening never expands
  timers.advance(milliseconds(150));
  EXPECT_FALSE(nav.isNavigationExpanded());
  EXPECT_EQ(nav.windowWidth(), 1500);
}

TEST_F(MainNavigationControllerTest, TheShellAppliesTheWidthRuleOnResizes) {
  ManualTimers timers;
  registerNavigation(&timers);
  showShell(1400);
  MainNavigationController& nav = shell_->controller();
  EXPECT_TRUE(nav.isNavigationExpanded());
  EXPECT_EQ(shell_->sidebar()->progress(), 1.0);  // the first width does not animate
  const int starts = timers.last() ? timers.last()->starts : 0;
  resizeWindow(1401);  // exactly one pixel: no new timer
  EXPECT_EQ(timers.last() ? timers.last()->starts : 0, starts);
  resizeWindow(1100);
  ASSERT_NE(timers.last(), nullptr);
  EXPECT_EQ(timers.last()->delay, milliseconds(150));
  timers.advance(milliseconds(150));
  drain();
  EXPECT_FALSE(nav.isNavigationExpanded());
  shell_->sidebar()->finishAnimation();
  EXPECT_EQ(shell_->sidebar()->progress(), 0.0);
  EXPECT_EQ(shell_->sidebar()->width(), 57);  // 56 and the border
}

TEST_F(MainNavigationControllerTest, DashboardRefreshRunsOnlyOnHomeWhenLoadedAndNotRunning) {
  auto home = registerHome({"Training"});
  showShell(1400);
  MainNavigationController& nav = shell_->controller();

  nav.handleScreenChanged(5);
  nav.runDashboardRefreshAction();
  nav.handleScreenChanged(0);
  home->loading = true;
  nav.runDashboardRefreshAction();
  EXPECT_TRUE(home->calls.empty());

  home->loading = false;
  nav.runDashboardRefreshAction();
  nav.runDashboardRefreshAction();  // one is running
  EXPECT_EQ(home->calls, (std::vector<std::string>{"refreshIntegrations"}));
  EXPECT_TRUE(nav.isDashboardRefreshRunning());
  home->refreshPromise->finish();
  drain();
  EXPECT_EQ(home->calls.back(), "reloadWidgetQueries(bypass)");
  home->reloadPromise->finish();
  drain();
  EXPECT_FALSE(nav.isDashboardRefreshRunning());
}

TEST_F(MainNavigationControllerTest, AFailedDashboardRefreshIsLoggedAndShown) {
  kestrun::testing::LogCapture log;
  auto home = registerHome({"Training"});
  showShell(1400);
  MainNavigationController& nav = shell_->controller();
  nav.runDashboardRefreshAction();
  home->refreshPromise->setException(std::make_exception_ptr(std::runtime_error("offline")));
  home->refreshPromise->finish();
  drain();
  EXPECT_TRUE(log.contains("Dashboard refresh shortcut failed"));
  EXPECT_EQ(snackbarText(navigator_.get()), "Dashboard: Could not refresh dashboard data.");
  EXPECT_FALSE(nav.isDashboardRefreshRunning());
  EXPECT_EQ(home->calls.size(), 1u);  // no reload after the failure
}

TEST_F(MainNavigationControllerTest, HotKeysFromStartToClose) {
  auto keys = std::make_shared<FakeHotKeys>();
  auto nav = std::make_shared<MainNavigationController>(keys);
  nav->onInit();
  ASSERT_EQ(keys->registered.size(), 2u);
  EXPECT_EQ(keys->registered.begin()->second.first, QKeySequence("Ctrl+Shift+P"));
  EXPECT_EQ(std::next(keys->registered.begin())->second.first, QKeySequence("Ctrl+R"));
  nav->onClose();
  EXPECT_TRUE(keys->registered.empty());

  keys->failRegister = true;
  auto failing = std::make_shared<MainNavigationController>(keys);
  failing->onInit();  // swallowed
  EXPECT_TRUE(keys->registered.empty());
  keys->failUnregister = true;
  failing->onClose();
}
