#include <QLabel>
#include <QSignalSpy>
#include <QtConcurrent/QtConcurrentRun>

#include "core/navigation/window_geometry.h"
#include "navigation_test_support.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/navigation/kestrun_navigator.h"
#include "ui/navigation/kestrun_page_with_actions.h"
#include "ui/navigation/windows/window_tab_bar_widget.h"

using namespace kestrun;
using namespace kestrun::test;

namespace {

class ChatLike : public QWidget, public FullHeightWindowContent {};

class WindowManagerInteraction : public MainWindowFixture {};

}  // namespace

TEST_F(WindowManagerInteraction, OpenHideRestoreDragAndCloseWithCtrlW) {
  showMainWindow(1400, 900);
  auto* tabBar = new WindowTabBarWidget(scaffold_);
  tabBar->setGeometry(0, 44, 1400, 28);
  for (int i = 0; i < 3; ++i) controller_->openInDetailView(editor(QString("ride %1").arg(i)), "Ride");
  drain();
  ASSERT_EQ(ids(), (std::vector<QString>{"window_0", "window_1", "window_2"}));
  // Three columns over a 1347-wide workspace.
  EXPECT_EQ(chrome("window_0")->geometry(), QRect(4, 34, 444, 782));

  // Hide the middle window with its own button (the press focuses it first): it keeps its state off stage.
  auto* middle = chrome("window_1");
  auto* text = middle->findChild<QLineEdit*>("windowEditor");
  text->setText("typed before hiding");
  QTest::mouseClick(middle->hideButton(), Qt::LeftButton);
  drain();
  EXPECT_FALSE(middle->isVisible());
  ASSERT_EQ(tabBar->tabButtons().size(), 3);
  EXPECT_EQ(tabBar->tabButtons()[1]->toolTip(), "Hidden");
  // Bring the last window to the top from its tab: the hidden one is now below it in the list.
  QTest::mouseClick(tabBar->tabButtons()[2], Qt::LeftButton);
  drain();
  ASSERT_EQ(ids(), (std::vector<QString>{"window_0", "window_1", "window_2"}));

  // Restore it from its tab: shown again at its place in the stacking order, not on top, its tab marked.
  QTest::mouseClick(tabBar->tabButtons()[1], Qt::LeftButton);
  drain();
  ASSERT_EQ(ids(), (std::vector<QString>{"window_0", "window_1", "window_2"}));
  EXPECT_TRUE(middle->isVisible());
  EXPECT_EQ(text->text(), "typed before hiding");
  EXPECT_EQ(controller_->activeTabId(), "window_1");
  EXPECT_FALSE(middle->isActive());
  EXPECT_TRUE(chrome("window_2")->isActive());
  EXPECT_EQ(layer_->windowWidgets().back(), chrome("window_2"));  // still drawn on top
  EXPECT_EQ(tabBar->tabButtons()[1]->look(), WindowTabLook::visible);
  EXPECT_EQ(tabBar->tabButtons()[2]->look(), WindowTabLook::top);

  // Drag the first window's title bar far to the left: 100 pixels of it stay inside.
  auto* first = chrome("window_0");
  const int width = first->width();
  dragBy(first->titleBar(), QPoint(60, 16), {QPoint(-30, 0), QPoint(-5000, 0)});
  EXPECT_EQ(first->geometry().right() + 1, 100);
  EXPECT_EQ(first->width(), width);
  EXPECT_FALSE(controller_->windows().back().animate);  // a drag jumps
  ASSERT_EQ(ids().back(), "window_0");                 // the press brought it to the top

  // Ctrl+W closes the last window in the list, even a hidden one.
  controller_->hideDetailViewWindowById("window_0");
  drain();
  QTest::keyClick(text, Qt::Key_W, Qt::ControlModifier);
  drain();
  EXPECT_EQ(ids(), (std::vector<QString>{"window_1", "window_2"}));
  EXPECT_EQ(chrome("window_0"), nullptr);
  QTest::keyClick(navigator_.get(), Qt::Key_W, Qt::ControlModifier);
  drain();
  EXPECT_EQ(ids(), (std::vector<QString>{"window_1"}));
}

TEST_F(WindowManagerInteraction, NavigatorPushesBelow850AndOpensAWindowFrom850) {
  showMainWindow(849);
  KestrunNavigator::to(new QLabel("Morning ride"), "Ride");
  drain();
  EXPECT_EQ(navigator_->depth(), 1);
  EXPECT_EQ(controller_->windowCount(), 0);
  auto* page = qobject_cast<KestrunPageWithActions*>(navigator_->topPage());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->title(), "Ride");
  navigator_->pop();
  drain();

  navigator_->resize(850, 900);
  drain();
  KestrunNavigator::to(new QLabel("Morning ride"), "Ride");
  drain();
  EXPECT_EQ(navigator_->depth(), 0);
  ASSERT_EQ(controller_->windowCount(), 1);
  const QRectF ws = windowWorkspace(QSizeF(850, 900));
  const QRectF expected(ws.left() + 0.14 * ws.width(), ws.top() + 0.06 * ws.height(), 0.72 * ws.width(),
                        0.88 * ws.height());
  EXPECT_EQ(controller_->windows()[0].position, expected);
  // On screen each edge is rounded to a whole pixel.
  const QRect shown = chrome("window_0")->geometry();
  EXPECT_EQ(shown.left(), qRound(expected.left()));
  EXPECT_EQ(shown.top(), qRound(expected.top()));
  EXPECT_EQ(shown.right() + 1, qRound(expected.right()));
  EXPECT_EQ(shown.bottom() + 1, qRound(expected.bottom()));
}

TEST_F(WindowManagerInteraction, WithoutANavigatorToFailsAndDeletesTheView) {
  controller_ = KestrunWindowManagerController::ensureRegistered();
  QPointer<QLabel> view = new QLabel("x");
  EXPECT_THROW(KestrunNavigator::to(view, "Ride"), StateError);
  EXPECT_TRUE(view.isNull());
}

TEST_F(WindowManagerInteraction, PhoneSizeOpenPushesTheFramelessChromeAndBackPopsIt) {
  showMainWindow(700);
  QPointer<QLineEdit> body = editor("kept");
  controller_->openInDetailView(body, "Sleep 2024-03-01");
  drain();
  EXPECT_EQ(controller_->windowCount(), 0);
  auto* page = qobject_cast<KestrunPageWithActions*>(navigator_->topPage());
  ASSERT_NE(page, nullptr);
  auto* chromeOfPage = qobject_cast<KestrunResizableWindow*>(page->body());
  ASSERT_NE(chromeOfPage, nullptr);
  EXPECT_FALSE(chromeOfPage->showsFrame());
  EXPECT_FALSE(chromeOfPage->isActive());
  EXPECT_NE(chromeOfPage->snapMenuButton(), nullptr);
  EXPECT_EQ(chromeOfPage->hideButton(), nullptr);
  EXPECT_EQ(chromeOfPage->closeButton(), nullptr);
  EXPECT_EQ(chromeOfPage->resizeGrip(), nullptr);
  EXPECT_EQ(chromeOfPage->title(), "Sleep 2024-03-01");
  EXPECT_EQ(page->backButton()->options().size, 16);
  QTest::mouseClick(page->backButton(), Qt::LeftButton);
  drain();
  EXPECT_EQ(navigator_->depth(), 0);
  EXPECT_TRUE(body.isNull());
}

TEST_F(WindowManagerInteraction, FullHeightContentAndWindowsWithoutANavigator) {
  showMainWindow(1400, 900);
  controller_->openInDetailView(new ChatLike, "Kestrun AI");
  const QRectF ws = windowWorkspace(QSizeF(1400, 900));
  EXPECT_TRUE(controller_->windows()[0].isFullHeight);
  EXPECT_EQ(controller_->windows()[0].position.height(), ws.height());
  EXPECT_EQ(controller_->windows()[0].position.top(), ws.top());

  // Without a navigation context the fallback size places the window and nothing re-tiles.
  navigator_.reset();
  drain();
  ServiceContainer::instance().deleteAll();
  auto bare = KestrunWindowManagerController::ensureRegistered();
  bare->openInDetailView(new QLabel("a"), "A");
  bare->openInDetailView(new QLabel("b"), "B");
  const QRectF fallback = windowWorkspace(KestrunWindowManagerController::screenSize());
  EXPECT_EQ(bare->windows()[0].position, defaultWindowRect(fallback, false));
  EXPECT_EQ(bare->windows()[1].position, defaultWindowRect(fallback, false));
}

TEST_F(WindowManagerInteraction, NotificationsAndUnknownIds) {
  showMainWindow(1400, 900);
  QSignalSpy changed(controller_.get(), &KestrunWindowManagerController::changed);
  QSignalSpy listChanged(controller_.get(), &KestrunWindowManagerController::windowsChanged);
  controller_->openInDetailView(editor(), "A");
  EXPECT_EQ(changed.count(), 1);
  // A position update reaches the window layer only.
  controller_->updateDetailViewPositionById("window_0", QRectF(10, 40, 300, 300));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(listChanged.count(), 2);
  EXPECT_FALSE(controller_->windows()[0].animate);
  // Unknown ids and indexes do nothing and tell nobody.
  controller_->focusWindow("window_9");
  controller_->hideDetailViewWindow(4);
  controller_->restoreDetailViewWindow("x");
  controller_->removeDetailViewWindowById("x");
  controller_->removeDetailViewWindow(-1);
  controller_->updateDetailViewPosition(3, QRectF(), true);
  controller_->setActiveTab("x");
  controller_->restoreTab("x");
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(listChanged.count(), 2);
  EXPECT_EQ(controller_->getDetailViewPositionById("x"), std::nullopt);
  EXPECT_EQ(controller_->getUniqueWindowTitle(1), "Detail View");
  // Tabs restore and focus through their actions, and compare by id.
  controller_->openInDetailView(editor(), "A");
  const auto tabs = controller_->tabs();
  ASSERT_EQ(tabs.size(), 2u);
  EXPECT_EQ(tabs[1].title, "A 2");
  EXPECT_EQ(tabs[0], (WindowTab{{"window_0", "changed", WindowTabType::hidden, false}, {}, {}}));
  tabs[0].onFocus();
  EXPECT_EQ(ids().back(), "window_0");
  controller_->hideDetailViewWindowById("window_0");
  tabs[0].onRestore();
  EXPECT_TRUE(controller_->windows().back().isVisible);
}

TEST_F(WindowManagerInteraction, ClosingAWindowDeletesItsViewAndNumbersAreNotReused) {
  showMainWindow(1400, 900);
  QPointer<QLineEdit> first = editor();
  controller_->openInDetailView(first, "A");
  drain();
  QTest::mouseClick(chrome("window_0")->closeButton(), Qt::LeftButton);
  drain();
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(controller_->windowCount(), 0);
  controller_->openInDetailView(editor(), "A");
  EXPECT_EQ(ids(), (std::vector<QString>{"window_1"}));
}

TEST_F(WindowManagerInteraction, ASoftRestartDeletesTheControllerAndEveryWindow) {
  showMainWindow(1400, 900);
  QPointer<QLineEdit> shown = editor();
  QPointer<QLineEdit> hidden = editor();
  controller_->openInDetailView(shown, "A");
  controller_->openInDetailView(hidden, "B");
  controller_->hideDetailViewWindowById("window_1");
  drain();
  QPointer<KestrunWindowManagerController> watch = controller_.get();
  controller_.reset();
  ServiceContainer::instance().deleteAll();
  drain();
  EXPECT_TRUE(watch.isNull());
  EXPECT_TRUE(shown.isNull());
  EXPECT_TRUE(hidden.isNull());
  EXPECT_TRUE(layer_->windowWidgets().empty());
}

TEST(WindowManagerHotKeys, CtrlWIsRegisteredOnStartAndRemovedOnClose) {
  auto keys = std::make_shared<FakeHotKeys>();
  auto controller = std::make_shared<KestrunWindowManagerController>(keys);
  ServiceContainer container;
  container.put(controller);
  ASSERT_EQ(keys->registered.size(), 1u);
  EXPECT_EQ(keys->registered.begin()->second.first, QKeySequence(Qt::CTRL | Qt::Key_W));
  controller->openInDetailView(new QLabel("a"), "A");
  controller->openInDetailView(new QLabel("b"), "B");
  controller->hideDetailViewWindow(1);
  keys->registered.begin()->second.second();  // the key is pressed
  ASSERT_EQ(controller->windowCount(), 1);
  EXPECT_EQ(controller->windows()[0].title, "A");
  container.deleteAll();
  EXPECT_TRUE(keys->registered.empty());
}

TEST(WindowManagerHotKeys, FailuresAreSwallowed) {
  auto keys = std::make_shared<FakeHotKeys>();
  keys->failRegister = true;
  ServiceContainer container;
  auto controller = container.put(std::make_shared<KestrunWindowManagerController>(keys));
  EXPECT_TRUE(keys->registered.empty());
  controller->openInDetailView(new QLabel("a"), "A");  // works without the shortcut
  EXPECT_EQ(controller->windowCount(), 1);
  EXPECT_NO_THROW(container.deleteAll());

  auto failingClose = std::make_shared<FakeHotKeys>();
  failingClose->failUnregister = true;
  ServiceContainer other;
  other.put(std::make_shared<KestrunWindowManagerController>(failingClose));
  EXPECT_NO_THROW(other.deleteAll());
}

TEST(WindowManagerHotKeys, RegisteredFromTheStartUpWorkerAndHandledOnTheUiThread) {
  ServiceContainer& c = ServiceContainer::instance();
  c.deleteAll();
  // Start-up registers the manager from its worker thread.
  QtConcurrent::run([&c] { c.put(std::make_shared<KestrunWindowManagerController>()); }).waitForFinished();
  auto controller = c.find<KestrunWindowManagerController>();
  EXPECT_EQ(controller->thread(), qApp->thread());
  drain();
  controller->openInDetailView(new QLabel("a"), "A");
  QLineEdit field;
  field.show();
  QTest::keyClick(&field, Qt::Key_W, Qt::ControlModifier);
  EXPECT_EQ(controller->windowCount(), 0);
  // Once its close hook has run the key is the focused view's again.
  controller->openInDetailView(new QLabel("b"), "B");
  c.deleteAll();
  QTest::keyClick(&field, Qt::Key_W, Qt::ControlModifier);
  EXPECT_EQ(controller->windowCount(), 1);
}
