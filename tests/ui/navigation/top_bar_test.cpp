// The desktop top bar: its leading area and toggle, title or top actions, the sync chips with their card, the
// theme toggle, and the frame of stand-alone pages.
#include "core/settings/kestrun_cloud_sync_coordinator.h"
#include "shell_test_support.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/navigation/top_bar/desktop_window_top_bar.h"
#include "ui/navigation/top_bar/sync_status_indicators.h"

using namespace kestrun;
using namespace kestrun::test;

namespace {

std::unique_ptr<QWidget> host(QWidget* content, int width = 1200) {
  auto window = std::make_unique<QWidget>();
  auto* l = new QVBoxLayout(window.get());
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(content);
  l->addStretch(1);
  window->resize(width, 300);
  window->show();
  drain();
  return window;
}

QStringList texts(QWidget* w) {
  QStringList out;
  for (auto* l : w->findChildren<ThemedLabel*>())
    if (!l->text().isEmpty()) out.push_back(l->text());
  return out;
}

}  // namespace

class TopBarTest : public ShellFixture {};

TEST_F(TopBarTest, LeadingAreaAndSidebarToggle) {
  struct Case {
    bool mainShell, hasSidebar, expanded;
    int width;
    bool toggle;
    const char* tooltip;
  };
  for (const Case& c : {Case{false, false, false, 78, false, ""}, Case{true, true, true, 16, false, ""},
                        Case{true, true, false, 24, true, "Expand sidebar"},
                        Case{true, false, true, 78, true, "Collapse sidebar"},
                        Case{true, false, false, 78, true, "Expand sidebar"}}) {
    DesktopWindowTopBarOptions o;
    o.isMainShell = c.mainShell;
    o.hasSidebar = c.hasSidebar;
    o.isSidebarExpanded = c.expanded;
    if (c.mainShell) o.onToggleSidebar = [] {};
    auto* bar = new DesktopWindowTopBar(o);
    auto window = host(bar);
    EXPECT_EQ(bar->leadingWidth(), c.width) << c.mainShell << c.hasSidebar << c.expanded;
    EXPECT_EQ(bar->sidebarToggle()->isVisible(), c.toggle);
    if (c.toggle) {
      EXPECT_EQ(bar->sidebarToggle()->toolTip(), c.tooltip);
    }
    EXPECT_EQ(bar->strip()->height(), 44);
  }
  // Collapsing the sidebar in the main shell moves the area to 24 and shows the toggle.
  DesktopWindowTopBarOptions o;
  o.isMainShell = o.hasSidebar = o.isSidebarExpanded = true;
  o.onToggleSidebar = [] {};
  auto* bar = new DesktopWindowTopBar(o);
  auto window = host(bar);
  bar->setSidebarState(false, true);
  bar->finishAnimation();
  EXPECT_EQ(bar->leadingWidth(), 24);
  EXPECT_EQ(bar->sidebarToggle()->toolTip(), "Expand sidebar");
}

TEST_F(TopBarTest, TitleOrTopActionsAndTheThemeToggle) {
  int toggled = 0;
  navigationRegistry().shell.toggleTheme = [&] { ++toggled; };
  DesktopWindowTopBarOptions o;
  o.title = "";
  auto* bar = new DesktopWindowTopBar(o);
  auto window = host(bar);
  EXPECT_FALSE(bar->titleLabel()->isVisible());
  bar->setTitle("Planning");
  EXPECT_TRUE(bar->titleLabel()->isVisible());
  auto* actions = new QLabel("actions");
  bar->setTopActions(actions);
  EXPECT_FALSE(bar->titleLabel()->isVisible());
  EXPECT_TRUE(actions->isVisible());
  EXPECT_EQ(bar->paletteButton()->toolTip(), "Command Palette (Ctrl+Shift+P)");
  EXPECT_EQ(bar->themeButton()->toolTip(), "Switch to dark mode");
  QTest::mouseClick(bar->themeButton(), Qt::LeftButton);
  EXPECT_EQ(toggled, 1);
  ThemeManager::instance().setDarkMode(true);
  EXPECT_EQ(bar->themeButton()->toolTip(), "Switch to light mode");
  ThemeManager::instance().setDarkMode(false);
}

TEST_F(TopBarTest, SyncCardPlacement) {
  struct Case {
    double x, w, window, left;
  };
  for (const Case& c : {Case{100, 30, 1200, 100}, Case{900, 30, 1200, 530}, Case{1190, 30, 1200, 792},
                        Case{2, 30, 1200, 8}, Case{100, 30, 400, 8}, Case{100, 30, 415, 8}, Case{10, 30, 416, 8}})
    EXPECT_EQ(syncCardLeft(c.x, c.w, c.window), c.left) << c.x << " " << c.window;
}

TEST_F(TopBarTest, IntegrationSyncChipAndItsCard) {
  auto progress = std::make_shared<FakeSyncProgress>();
  auto* status = new DesktopWindowTopBarSyncStatus(progress);
  auto window = host(status);
  EXPECT_FALSE(status->isVisible());  // nothing while no sync runs

  progress->syncing = {{"polar", "Polar"}, {"garmin", "Garmin"}};
  progress->status["polar"] = "Starting sync...";
  progress->progress["polar"] = {{DomainType::training, 3, std::nullopt, SyncDataTypeStatus::failed, {}},
                                 {DomainType::sleep, 0, std::nullopt, SyncDataTypeStatus::failed, {}},
                                 {DomainType::activity, 5, 20, SyncDataTypeStatus::inProgress, {}}};
  progress->update();
  drain();
  ASSERT_TRUE(status->isVisible());
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(status->chip(), &enter);
  ASSERT_NE(status->chip()->overlay(), nullptr);
  const QStringList shown = texts(status->chip()->overlay());
  EXPECT_TRUE(shown.contains("Sync in Progress"));
  EXPECT_TRUE(shown.contains("Polar"));
  EXPECT_TRUE(shown.contains("Garmin"));
  EXPECT_TRUE(shown.contains("Starting sync..."));
  EXPECT_TRUE(shown.contains("training records sync failed"));  // failed after 3 items: listed
  EXPECT_FALSE(shown.contains("sleep records sync failed"));    // failed with none: left out
  EXPECT_TRUE(shown.contains("Syncing activity records (5/20)"));
  for (auto* l : status->chip()->overlay()->findChildren<ThemedLabel*>())
    if (l->text() == "training records sync failed") {
      EXPECT_EQ(l->label()->palette().color(QPalette::WindowText), argb(appTheme().scheme.error));
    }

  // The sync ending under the pointer removes the chip and its card at once.
  progress->syncing.clear();
  progress->update();
  drain();
  EXPECT_FALSE(status->isVisible());
  EXPECT_EQ(status->chip()->overlay(), nullptr);
}

TEST_F(TopBarTest, CloudIndicatorNeedsACoordinator) {
  auto* none = new KestrunCloudSyncStatusIndicator;
  auto window = host(none);
  EXPECT_FALSE(none->isVisible());

  auto coordinator = std::make_shared<KestrunCloudSyncCoordinator>();
  auto* cloud = new KestrunCloudSyncStatusIndicator(coordinator);
  auto other = host(cloud);
  EXPECT_FALSE(cloud->isVisible());
  coordinator->setStatus(KestrunCloudSyncStatus::syncing);
  EXPECT_TRUE(cloud->isVisible());
  EXPECT_EQ(cloud->chip()->accessibleName(), "Kestrun Cloud Sync");  // no localisation: the Finnish label
  cloud->chip()->openOverlay();
  EXPECT_TRUE(texts(cloud->chip()->overlay()).contains("Syncing"));
  coordinator->setStatus(KestrunCloudSyncStatus::idle);
  EXPECT_FALSE(cloud->isVisible());
  EXPECT_EQ(cloud->chip()->overlay(), nullptr);
}

TEST_F(TopBarTest, TheShellsBarFollowsTheSelectionAndTheSidebar) {
  auto home = registerHome({"Training"});
  navigationRegistry().home.topActions = [](AbstractHomePageController&, QWidget*) {
    auto* actions = new QLabel("home actions");
    actions->setObjectName("homeTopActions");
    return actions;
  };
  showShell(1440);
  DesktopWindowTopBar* bar = shell_->topBar();
  EXPECT_NE(bar->topActions(), nullptr);
  EXPECT_EQ(bar->leadingWidth(), 16);
  EXPECT_FALSE(bar->sidebarToggle()->isVisible());
  shell_->controller().handleScreenChanged(4);
  EXPECT_EQ(bar->topActions(), nullptr);
  EXPECT_EQ(bar->titleLabel()->text(), "My Routes");
  shell_->controller().handleScreenChanged(8);
  EXPECT_FALSE(bar->titleLabel()->isVisible());
  shell_->controller().toggleNavigationExpanded();
  bar->finishAnimation();
  EXPECT_EQ(bar->leadingWidth(), 24);
  EXPECT_TRUE(bar->sidebarToggle()->isVisible());
}

TEST_F(TopBarTest, ManualSyncIconTurnsOnceASecond) {
  ManualSyncRotatingIcon icon(0xE145);
  EXPECT_EQ(icon.sizeHint(), QSize(16, 16));
  EXPECT_GE(icon.turns(), 0.0);
  EXPECT_LT(icon.turns(), 1.0);
}
