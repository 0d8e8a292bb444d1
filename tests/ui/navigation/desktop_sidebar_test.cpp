// The desktop sidebar and its building blocks: groups unfolding or opening a popup, the popup's auto-hide,
// the account section, the version, and the styles handed down to groups and items.
#include <QRegularExpression>
#include <QVariantAnimation>

#include "core/account/auth_notifier.h"
#include "core/account/auth_repository.h"
#include "shell_test_support.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/navigation/sidebar/desktop_sidebar_navigation.h"
#include "ui/navigation/sidebar/f_sidebar.h"

using namespace kestrun;
using namespace kestrun::test;

namespace {

void hover(QWidget* w, bool enter) {
  if (enter) {
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(w, &e);
  } else {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
  }
}

// An account that is signed in as the test says; its events are handled where they happen.
class SwitchableAccount : public AuthRepository {
 public:
  std::optional<AuthSession> session;
  std::optional<std::string> getCurrentToken() override {
    return session ? std::optional<std::string>(session->accessToken) : std::nullopt;
  }
  std::optional<AuthSession> getCurrentSession() override { return session; }
  std::optional<AuthUser> getCurrentUser() override { return session ? session->user : std::nullopt; }
  void refreshSession(Done done) override { done(Result<Unit>::success({})); }
  void signOut(Done done) override { done(Result<Unit>::success({})); }
  void signIn(AuthUser user) {
    session = AuthSession{"token", std::move(user)};
    publish(AuthStateChange{AuthChangeEvent::signedIn, session});
  }
};

}  // namespace

class MainNavigationSidebarTest : public ShellFixture {
 protected:
  DesktopSidebarNavigation* sidebar() const { return shell_->sidebar(); }
};

TEST_F(MainNavigationSidebarTest, ExploreStartsUnfoldedOrMarkedWhenOneOfItsPagesIsSelected) {
  auto nav = registerNavigation();
  nav->handleScreenChanged(3);
  showShell(1440);
  FSidebarItem* explore = sidebar()->item(1);
  ASSERT_TRUE(sidebar()->isExpandedMode());
  EXPECT_TRUE(explore->isExpanded());
  EXPECT_FALSE(explore->states().selected);  // its Metrics row carries the mark
  // Choosing Planning leaves Explore unfolded.
  nav->handleScreenChanged(5);
  EXPECT_TRUE(sidebar()->item(1)->isExpanded());
  EXPECT_TRUE(sidebar()->item(2)->states().selected);

  nav->handleScreenChanged(3);
  nav->toggleNavigationExpanded();
  sidebar()->finishAnimation();
  EXPECT_FALSE(sidebar()->isExpandedMode());
  EXPECT_TRUE(sidebar()->item(1)->states().selected);  // the rail marks the group
  EXPECT_FALSE(sidebar()->item(1)->hasChildren());
}

TEST_F(MainNavigationSidebarTest, PopupOfTheCollapsedRail) {
  showShell(1000);
  ASSERT_FALSE(sidebar()->isExpandedMode());
  FSidebarItem* explore = sidebar()->item(1);
  hover(explore->row(), true);
  SubNavigationPopup* popup = sidebar()->popup();
  ASSERT_NE(popup, nullptr);
  const QPoint itemTopLeft = explore->mapTo(navigator_.get(), QPoint(0, 0));
  EXPECT_EQ(popup->pos(), itemTopLeft + QPoint(explore->width() + 8, 0));
  EXPECT_EQ(popup->rowCount(), 4);
  EXPECT_EQ(popup->pageOfRow(1), 2);

  // Onto the popup and choose "Sleep": page 2, popup gone.
  hover(explore->row(), false);
  hover(popup, true);
  QTest::mouseClick(popup, Qt::LeftButton, {}, popup->rowRect(1).center());
  drain();
  EXPECT_EQ(shell_->controller().selectedIndex(), 2);
  EXPECT_EQ(sidebar()->popup(), nullptr);
  EXPECT_EQ(sidebar()->popupIndex(), 1);  // the index stays after a choice
}

TEST_F(MainNavigationSidebarTest, PopupHidesItselfUnlessThePointerRestsOnItOrTheItem) {
  ManualTimers timers;
  timers.takeDelayedCalls();
  showShell(1000);
  FSidebarItem* explore = sidebar()->item(1);
  hover(explore->row(), true);
  QPointer<SubNavigationPopup> popup = sidebar()->popup();
  EXPECT_TRUE(popup->isAutoHideTimerActive());
  // Still on the item when the 800 ms end: the popup stays, also after the pointer leaves.
  popup->fireAutoHideTimer();
  EXPECT_TRUE(sidebar()->popup());
  hover(explore->row(), false);
  timers.advance(std::chrono::milliseconds(100));
  EXPECT_TRUE(sidebar()->popup());  // the popup index is still Explore's
  // Entered and left again: the restarted timer closes it.
  hover(popup, true);
  EXPECT_FALSE(popup->isAutoHideTimerActive());
  hover(popup, false);
  EXPECT_TRUE(popup->isAutoHideTimerActive());
  popup->fireAutoHideTimer();
  drain();
  EXPECT_FALSE(popup);
  EXPECT_EQ(sidebar()->popupIndex(), std::nullopt);

  // A leaf item entered closes a popup; expanding the sidebar does too.
  hover(explore->row(), true);
  ASSERT_TRUE(sidebar()->popup());
  hover(sidebar()->item(0)->row(), true);
  EXPECT_FALSE(sidebar()->popup());
  hover(explore->row(), true);
  ASSERT_TRUE(sidebar()->popup());
  shell_->controller().toggleNavigationExpanded();
  EXPECT_FALSE(sidebar()->popup());
}

TEST_F(MainNavigationSidebarTest, ModesSwitchAtTheirThresholdsDuringACollapse) {
  showShell(1440);
  DesktopSidebarNavigation& s = *sidebar();
  EXPECT_TRUE(s.collapseButton()->isVisible());
  EXPECT_EQ(s.width(), 251);
  setReduceMotionOverride(false);
  shell_->controller().toggleNavigationExpanded();  // collapses over 280 ms
  auto* animation = s.findChild<QVariantAnimation*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_NE(animation, nullptr);
  struct Step {
    int ms;
    bool expandedMode, button;
  };
  for (const Step& step : {Step{70, true, true}, Step{90, false, true}, Step{185, false, false}}) {
    animation->setCurrentTime(step.ms);
    EXPECT_EQ(s.isExpandedMode(), step.expandedMode) << step.ms;
    EXPECT_EQ(s.collapseButton()->isVisible(), step.button) << step.ms;
  }
  s.finishAnimation();
  EXPECT_EQ(s.progress(), 0.0);
}

TEST_F(MainNavigationSidebarTest, AccountSectionAndVersion) {
  int logins = 0;
  navigationRegistry().openers.showLoginView = [&](QWidget*) { ++logins; };
  auto repository = std::make_shared<SwitchableAccount>();
  AuthNotifierServices services;
  services.runHandler = [](std::function<void()> handler) { handler(); };
  auto auth = ServiceContainer::instance().put(std::make_shared<AuthNotifier>(repository, services));
  auth->initialize();
  showShell(1000);
  DesktopSidebarNavigation& s = *sidebar();
  auto* collapsed = qobject_cast<KestrunIconButton*>(s.collapsedAccount());
  ASSERT_NE(collapsed, nullptr);
  EXPECT_EQ(collapsed->effectiveTooltip(), "Not signed in");
  EXPECT_EQ(collapsed->iconColor(), getRed(&s));
  QTest::mouseClick(collapsed, Qt::LeftButton);  // expands the sidebar
  EXPECT_TRUE(shell_->controller().isNavigationExpanded());
  s.finishAnimation();
  auto* signIn = s.expandedAccount()->findChild<QWidget*>("desktop_nav_sign_in_button");
  ASSERT_NE(signIn, nullptr);
  QTest::mouseClick(signIn, Qt::LeftButton);
  EXPECT_EQ(logins, 1);

  repository->signIn({"u1", "runner@example.com"});
  drain();
  EXPECT_NE(s.expandedAccount()->findChild<QWidget*>("desktop_nav_sign_out_button"), nullptr);
  EXPECT_EQ(qobject_cast<KestrunIconButton*>(s.collapsedAccount())->effectiveTooltip(),
            "Signed in as runner@example.com");

  EXPECT_TRUE(QRegularExpression("^v\\d+\\.\\d+\\.\\d+$").match(static_cast<ThemedLabel*>(s.versionLabel())->text()).hasMatch());
  // Settings is offered only with a settings view.
  EXPECT_FALSE(s.settingsItem()->isVisibleTo(&s));
}

TEST(MainNavigationSidebarWidgets, ItemsGroupsAndStyles) {
  ThemeManager::instance().setDarkMode(false);
  // Selected wins over hovered.
  FSidebarItem::Options selected;
  selected.selected = true;
  FSidebarItem item(0xE0F5, new QLabel("Home"), selected);
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(item.row(), &enter);
  EXPECT_EQ(item.backgroundColor(), argb(appTheme().scheme.primaryContainer));

  // An empty child list: no chevron, a tap only presses.
  int presses = 0;
  FSidebarItem::Options leaf;
  leaf.onPress = [&] { ++presses; };
  FSidebarItem plain(0xE0F5, new QLabel("Leaf"), leaf);
  EXPECT_EQ(plain.chevron(), nullptr);
  QTest::mouseClick(plain.row(), Qt::LeftButton);
  EXPECT_EQ(presses, 1);

  // Initially expanded: children at once, chevron down; a tap folds and presses.
  FSidebarItem::Options group;
  group.initiallyExpanded = true;
  group.onPress = [&] { ++presses; };
  group.children = {new QLabel("Child")};
  FSidebarItem unfolded(0xE09B, new QLabel("Explore"), group);
  EXPECT_EQ(unfolded.expansion(), 1.0);
  QTest::mouseClick(unfolded.row(), Qt::LeftButton);
  EXPECT_FALSE(unfolded.isExpanded());
  EXPECT_EQ(presses, 2);

  // Outside a sidebar: the theme's styles; a new style object restyles what depends on it.
  FSidebarGroup loose({});
  EXPECT_EQ(loose.groupStyle().padding, QMarginsF(16, 0, 16, 0));
  auto style = std::make_shared<FSidebarStyle>();
  style->groupStyle = FSidebarGroupStyle::fromTheme(appTheme());
  auto* inner = new FSidebarItem(0xE0F5, new QLabel("In"), {});
  FSidebar sidebar(style, nullptr, {new FSidebarGroup({inner})}, nullptr, 250);
  EXPECT_EQ(inner->itemStyle().iconSpacing, 12);
  auto changed = std::make_shared<FSidebarStyle>(*style);
  changed->groupStyle.itemStyle.iconSpacing = 4;
  sidebar.setSidebarStyle(changed);
  EXPECT_EQ(inner->itemStyle().iconSpacing, 4);
}
