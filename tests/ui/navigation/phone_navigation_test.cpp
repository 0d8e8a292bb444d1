// The phone layout below 600 pixels: app bar, dashboard band, tab bar and add button, and the phone pieces
// (tab bar, dashboard strip, add sheet, speed dial).
#include <QScrollArea>

#include "shell_test_support.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/navigation/lazy_indexed_stack.h"
#include "ui/navigation/mobile/phone_navigation.h"
#include "ui/navigation/sidebar/desktop_sidebar_navigation.h"
#include "ui/navigation/top_bar/desktop_window_top_bar.h"

using namespace kestrun;
using namespace kestrun::test;
using std::chrono::milliseconds;

class PhoneNavigationTest : public ShellFixture {
 protected:
  void TearDown() override {
    for (auto* o : ModalOverlay::openOverlays()) o->finish(std::nullopt);
    ShellFixture::TearDown();
  }
};

TEST_F(PhoneNavigationTest, ThePhoneLayoutStartsBelowSixHundredPixels) {
  registerSettings(false);
  showShell(599);
  EXPECT_TRUE(shell_->isPhoneLayout());
  EXPECT_FALSE(shell_->sidebar()->isVisible());
  EXPECT_TRUE(shell_->tabBar()->isVisible());
  EXPECT_EQ(shell_->tabBar()->count(), 3);
  EXPECT_EQ(shell_->appBarTitle()->text(), "Kestrun");
  EXPECT_TRUE(shell_->topBar()->isVisible());
  // Tabs are page choices here: Integrations, then Settings.
  shell_->tabBar()->tap(1);
  EXPECT_EQ(shell_->controller().selectedIndex(), 6);
  EXPECT_EQ(shell_->appBarTitle()->text(), "Integrations");
  resizeWindow(600);
  EXPECT_FALSE(shell_->isPhoneLayout());
  EXPECT_TRUE(shell_->sidebar()->isVisible());
  EXPECT_FALSE(shell_->tabBar()->isVisible());
  EXPECT_EQ(shell_->pages()->index(), 6);  // the page and its state stay
}

TEST_F(PhoneNavigationTest, DashboardBandEditButtonAndAddButton) {
  auto home = registerHome({"Training"});
  navigationRegistry().home.showDashboardDeleteDialog = [](QWidget*, auto) { return QtFuture::makeReadyFuture(); };
  navigationRegistry().home.showDashboardRenameDialog = [](QWidget*, const std::string&, auto) {
    return QtFuture::makeReadyFuture();
  };
  showShell(599);
  EXPECT_TRUE(shell_->dashboardBand()->isVisible());
  EXPECT_EQ(shell_->dashboardStrip(), nullptr);  // one dashboard: an empty band
  home->set({"Training", "Recovery"});
  drain();
  ASSERT_NE(shell_->dashboardStrip(), nullptr);
  EXPECT_EQ(shell_->dashboardStrip()->pills().size(), 2);

  // The edit button becomes the done button while the dashboard is edited.
  auto* edit = shell_->appBarActions()->findChild<QWidget*>("phoneEditButton");
  ASSERT_NE(edit, nullptr);
  QTest::mouseClick(edit, Qt::LeftButton);
  EXPECT_EQ(home->calls.back(), "toggleDashboardEditing");
  home->editing = true;
  emit home->changed();
  drain();
  EXPECT_NE(shell_->appBarActions()->findChild<QWidget*>("phoneDoneButton"), nullptr);

  EXPECT_TRUE(shell_->addButton()->isVisible());
  shell_->tabBar()->tap(1);
  EXPECT_FALSE(shell_->addButton()->isVisible());  // Home only
  EXPECT_FALSE(shell_->dashboardBand()->isVisible());
}

TEST_F(PhoneNavigationTest, PillMenuOffersDeleteOnlyWithTwoDashboards) {
  auto home = registerHome({"Training"});
  navigationRegistry().home.showDashboardDeleteDialog = [](QWidget*, auto) { return QtFuture::makeReadyFuture(); };
  navigationRegistry().home.showDashboardRenameDialog = [](QWidget*, const std::string&, auto) {
    return QtFuture::makeReadyFuture();
  };
  showShell(599);
  auto menuLabels = [&] {
    QStringList out;
    for (QWidget* top : QApplication::topLevelWidgets())
      for (auto* w : top->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
        if (text == "Rename" || text == "Delete") out.push_back(text);
      }
    return out;
  };
  shell_->showPillContextMenu("Training", QRectF(10, 100, 80, 44));
  drain();
  EXPECT_TRUE(menuLabels().contains("Rename"));
  EXPECT_FALSE(menuLabels().contains("Delete"));
  for (auto* o : ModalOverlay::openOverlays()) o->finish(std::nullopt);
  drain();
  home->set({"Training", "Recovery"});
  shell_->showPillContextMenu("Training", QRectF(10, 100, 80, 44));
  drain();
  EXPECT_TRUE(menuLabels().contains("Delete"));
}

TEST_F(PhoneNavigationTest, AccountButtonFollowsTheSignInState) {
  navigationRegistry().openers.loginView = [] { return new QLabel("sign in view"); };
  showShell(599);
  auto* button = qobject_cast<KestrunIconButton*>(shell_->accountButton());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->options().tooltip, "Sign in");
  EXPECT_EQ(button->iconColor(), getRed(shell_));
  QTest::mouseClick(button, Qt::LeftButton);
  drain();
  EXPECT_EQ(navigator_->depth(), 1);  // the sign-in page pushed
}

TEST_F(PhoneNavigationTest, AddSheetActions) {
  showShell(599);
  std::vector<std::string> ran;
  auto collect = [&](const char* name) { return [&ran, name](QWidget*) { ran.push_back(name); }; };
  (void)showMobileAddSheet(shell_, collect("dashboard"), collect("widget"), collect("chat"), false);
  drain();
  auto rows = [&] {
    QStringList out;
    for (auto* b : navigator_->findChildren<QAbstractButton*>())
      if (b->isVisible() && !b->accessibleName().isEmpty() && b->minimumHeight() == 52) out.push_back(b->text());
    return out;
  };
  EXPECT_EQ(rows(), (QStringList{"Add widget", "Add dashboard"}));
  for (auto* o : ModalOverlay::openOverlays()) o->finish(std::nullopt);
  drain();
  (void)showMobileAddSheet(shell_, collect("dashboard"), collect("widget"), collect("chat"), true);
  drain();
  ASSERT_EQ(rows(), (QStringList{"Add widget", "Add dashboard", "New Kestrun AI chat"}));
  for (auto* b : navigator_->findChildren<QAbstractButton*>())
    if (b->isVisible() && b->text() == "New Kestrun AI chat") QTest::mouseClick(b, Qt::LeftButton);
  drain();
  EXPECT_EQ(ran, std::vector<std::string>{"chat"});
  EXPECT_TRUE(ModalOverlay::openOverlays().isEmpty());  // closed before the action ran
}

TEST_F(PhoneNavigationTest, DashboardStripCentresTheCurrentPillAndKeepsOneKeyPerName) {
  auto home = std::make_shared<FakeHomePageController>();
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) names.push_back("Dashboard number " + std::to_string(i));
  home->set(names);
  QWidget window;
  auto* l = new QVBoxLayout(&window);
  std::vector<std::string> pressed;
  std::optional<QRectF> pressedRect;
  auto* strip = new DashboardTabStrip(home, [&](QWidget*, const std::string& name, const QRectF& rect) {
    pressed.push_back(name);
    pressedRect = rect;
  });
  l->addWidget(strip);
  window.resize(400, 100);
  window.show();
  drain();
  EXPECT_EQ(strip->scrollOffset(), 0);
  home->switchToDashboard("Dashboard number 8");
  drain();
  drain();
  const DashboardPill* pill = strip->pills()[8];
  const int centre = pill->geometry().center().x() - strip->scrollOffset();
  EXPECT_NEAR(centre, strip->scrollArea()->viewport()->width() / 2, 1);
  const int offset = strip->scrollOffset();
  home->current = "Not a dashboard";
  emit home->changed();
  drain();
  EXPECT_EQ(strip->scrollOffset(), offset);

  strip->longPress(3);
  EXPECT_EQ(pressed, std::vector<std::string>{"Dashboard number 3"});
  EXPECT_EQ(*pressedRect, *strip->pillRect(3));
  EXPECT_EQ(pressedRect->size(), QSizeF(strip->pills()[3]->size()));

  names.pop_back();
  home->set(names, "Dashboard number 0");
  drain();
  EXPECT_EQ(strip->keyCount(), 11);
}

TEST_F(PhoneNavigationTest, SpeedDialOpensAndRunsAnItemFiftyMillisecondsAfterClosing) {
  ManualTimers timers;
  timers.takeDelayedCalls();
  int runs = 0;
  SpeedDialFab dial({{0xE13D, [&](QWidget*) { ++runs; }}, {0xE0FF, [&](QWidget*) {}}});
  EXPECT_EQ(dial.sizeHint(), QSize(200, 296));
  dial.toggle();
  EXPECT_TRUE(dial.isOpen());
  EXPECT_EQ(dial.itemRect(0).center().y(), dial.mainButtonRect().center().y() - 72);
  EXPECT_EQ(dial.itemRect(1).center().y(), dial.mainButtonRect().center().y() - 128);
  dial.tapItem(0);
  EXPECT_FALSE(dial.isOpen());
  timers.advance(milliseconds(49));
  EXPECT_EQ(runs, 0);
  timers.advance(milliseconds(1));
  EXPECT_EQ(runs, 1);
}
