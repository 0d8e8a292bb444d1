#include <QSplitter>

#include "navigation_test_support.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/context_menu/kit_context_menu.h"

using namespace kestrun;
using namespace kestrun::test;

namespace {

struct Recorder {
  std::vector<SnapPosition> snaps;
  std::vector<QPointF> moves;
  std::vector<std::pair<QPointF, ResizeDirection>> resizes;
  int focuses = 0, closes = 0, hides = 0;

  KestrunResizableWindow::Callbacks callbacks() {
    KestrunResizableWindow::Callbacks c;
    c.onClose = [this] { ++closes; };
    c.onHideToTab = [this] { ++hides; };
    c.onSnap = [this](SnapPosition p) { snaps.push_back(p); };
    c.onMove = [this](double dx, double dy) { moves.emplace_back(dx, dy); };
    c.onResize = [this](double dx, double dy, ResizeDirection d) { resizes.push_back({QPointF(dx, dy), d}); };
    c.onFocus = [this] { ++focuses; };
    return c;
  }
};

class WindowChrome : public ::testing::Test {
 protected:
  void SetUp() override {
    ThemeManager::instance().setDarkMode(false);
    ThemeManager::instance().install();
    host_ = std::make_unique<QWidget>();
    host_->resize(1000, 700);
  }
  KestrunResizableWindow* show(QList<QWidget*> children, KestrunResizableWindow::Callbacks callbacks,
                               bool frame = true) {
    auto* w = new KestrunResizableWindow("Ride", children, std::move(callbacks), frame, false, host_.get());
    w->setGeometry(100, 100, 600, 400);
    host_->show();
    w->show();
    drain();
    return w;
  }
  std::unique_ptr<QWidget> host_;
};

}  // namespace

TEST_F(WindowChrome, TitleBarButtonsFollowTheCallbacks) {
  Recorder r;
  auto* full = show({editor()}, r.callbacks());
  EXPECT_EQ(full->titleBar()->height(), 32);
  ASSERT_NE(full->hideButton(), nullptr);
  ASSERT_NE(full->closeButton(), nullptr);
  EXPECT_EQ(full->hideButton()->effectiveTooltip(), "Hide to tab");
#ifdef Q_OS_MACOS
  EXPECT_EQ(full->closeButton()->effectiveTooltip(), "Close ⌘ + w");
#else
  EXPECT_EQ(full->closeButton()->effectiveTooltip(), "Close Ctrl + w");
#endif
  // Left to right: snap menu, hide, close.
  EXPECT_LT(full->snapMenuButton()->x(), full->hideButton()->x());
  EXPECT_LT(full->hideButton()->x(), full->closeButton()->x());
  QTest::mouseClick(full->hideButton(), Qt::LeftButton);
  QTest::mouseClick(full->closeButton(), Qt::LeftButton);
  EXPECT_EQ(r.hides, 1);
  EXPECT_EQ(r.closes, 1);

  auto* bare = show({editor()}, {});
  EXPECT_NE(bare->snapMenuButton(), nullptr);
  EXPECT_EQ(bare->hideButton(), nullptr);
  EXPECT_EQ(bare->closeButton(), nullptr);
  // No children: an empty box without a title bar.
  auto* empty = show({}, r.callbacks());
  EXPECT_EQ(empty->titleBar(), nullptr);
  EXPECT_EQ(empty->body(), nullptr);
}

TEST_F(WindowChrome, SnapMenuListsTheSevenPositionsAndDoubleClickSnapsFullScreen) {
  Recorder r;
  auto* w = show({editor()}, r.callbacks());
  QTest::mouseDClick(w->titleBar(), Qt::LeftButton, {}, QPoint(200, 16));
  ASSERT_FALSE(r.snaps.empty());
  EXPECT_EQ(r.snaps.back(), SnapPosition::fullScreen);
  r.snaps.clear();

  QTest::mouseClick(w->snapMenuButton(), Qt::LeftButton);
  drain();
  KitContextMenu* menu = w->snapMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->isVisible());
  QStringList labels;
  for (const auto& item : menu->items()) labels << item.label;
  EXPECT_EQ(labels, (QStringList{"fullScreen", "leftHalf", "rightHalf", "topLeft", "topRight", "bottomLeft",
                                 "bottomRight"}));
  QTest::mouseClick(menu->rowAt(6), Qt::LeftButton);
  drain();
  EXPECT_EQ(r.snaps, (std::vector<SnapPosition>{SnapPosition::bottomRight}));
  EXPECT_EQ(w->snapMenu(), nullptr);  // closed (and gone)

  // The button opens and closes the menu.
  w->toggleSnapMenu();
  ASSERT_TRUE(w->snapMenu() && w->snapMenu()->isVisible());
  w->toggleSnapMenu();
  drain();
  EXPECT_TRUE(!w->snapMenu() || !w->snapMenu()->isVisible());

  // Without a snap action (the phone page) choosing a position only closes the menu.
  auto* page = show({editor()}, {}, false);
  page->toggleSnapMenu();
  QTest::mouseClick(page->snapMenu()->rowAt(1), Qt::LeftButton);
  drain();
  EXPECT_EQ(page->snapMenu(), nullptr);
}

TEST_F(WindowChrome, TitleBarDragReportsEveryMovementAndTheHoverGrip) {
  Recorder r;
  auto* w = show({editor()}, r.callbacks());
  auto* grip = w->titleBar()->findChild<QWidget*>("windowTitleGrip");
  ASSERT_NE(grip, nullptr);
  EXPECT_FALSE(grip->isVisible());
  QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
  QApplication::sendEvent(w->titleBar(), &enter);
  EXPECT_TRUE(w->isHovering());
  EXPECT_TRUE(grip->isVisible());
  EXPECT_EQ(w->titleBar()->cursor().shape(), Qt::OpenHandCursor);

  QTest::mousePress(w->titleBar(), Qt::LeftButton, {}, QPoint(200, 16));
  QTest::mouseMove(w->titleBar(), QPoint(205, 13));
  EXPECT_TRUE(w->isDragging());
  EXPECT_EQ(w->frameStyle().borderWidth, 2);
  QTest::mouseMove(w->titleBar(), QPoint(215, 23));
  QTest::mouseRelease(w->titleBar(), Qt::LeftButton, {}, QPoint(215, 23));
  EXPECT_FALSE(w->isDragging());
  EXPECT_EQ(r.moves, (std::vector<QPointF>{QPointF(5, -3), QPointF(10, 10)}));
  EXPECT_EQ(r.focuses, 1);  // the press inside the window
}

TEST_F(WindowChrome, EightHandlesAndTheGripResizeWithTheirPointers) {
  Recorder r;
  auto* w = show({editor()}, r.callbacks());
  struct Case {
    ResizeDirection direction;
    QRect place;
    Qt::CursorShape cursor;
    QPointF reported;
  };
  const Case cases[] = {
      {ResizeDirection::left, QRect(0, 0, 8, 400), Qt::SizeHorCursor, {7, 0}},
      {ResizeDirection::right, QRect(592, 0, 8, 400), Qt::SizeHorCursor, {7, 0}},
      {ResizeDirection::top, QRect(8, 0, 584, 8), Qt::SizeVerCursor, {0, 5}},
      {ResizeDirection::bottom, QRect(8, 392, 584, 8), Qt::SizeVerCursor, {0, 5}},
      {ResizeDirection::topLeft, QRect(0, 0, 8, 8), Qt::SizeFDiagCursor, {7, 5}},
      {ResizeDirection::topRight, QRect(592, 0, 8, 8), Qt::SizeBDiagCursor, {7, 5}},
      {ResizeDirection::bottomLeft, QRect(0, 392, 8, 8), Qt::SizeBDiagCursor, {7, 5}},
      {ResizeDirection::bottomRight, QRect(592, 392, 8, 8), Qt::SizeFDiagCursor, {7, 5}},
  };
  for (const auto& c : cases) {
    r.resizes.clear();
    QWidget* handle = w->resizeHandle(c.direction);
    EXPECT_EQ(handle->geometry(), c.place) << static_cast<int>(c.direction);
    EXPECT_EQ(handle->cursor().shape(), c.cursor);
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_TRUE(w->isResizing());
    QTest::mouseMove(handle, QPoint(8, 6));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(8, 6));
    EXPECT_FALSE(w->isResizing());
    ASSERT_EQ(r.resizes.size(), 1u);
    EXPECT_EQ(r.resizes[0].first, c.reported);
    EXPECT_EQ(r.resizes[0].second, c.direction);
  }
  QWidget* grip = w->resizeGrip();
  EXPECT_EQ(grip->geometry(), QRect(584, 384, 16, 16));
  EXPECT_EQ(grip->cursor().shape(), Qt::SizeFDiagCursor);
  r.resizes.clear();
  dragBy(grip, QPoint(4, 4), {QPoint(3, 2)});
  ASSERT_EQ(r.resizes.size(), 1u);
  EXPECT_EQ(r.resizes[0].second, ResizeDirection::bottomRight);
}

TEST_F(WindowChrome, FrameFollowsActiveDraggingAndResizing) {
  auto* w = show({editor()}, {});
  const QColor primary = argb(kitTheme().primary);
  struct Case {
    bool active, dragging, resizing;
    double border;
    QColor borderColor, shadow;
    double spread, blur;
  };
  const Case cases[] = {
      {false, false, false, 1, argb(kitTheme().border), QColor::fromRgbF(0, 0, 0, 0.1f), 1, 8},
      {true, false, false, 1.5, withOpacity(primary, 0.4), withOpacity(primary, 0.1), 2, 10},
      {true, true, false, 2, withOpacity(primary, 0.8), withOpacity(primary, 0.2), 2, 10},
      {false, false, true, 2, withOpacity(primary, 0.8), withOpacity(primary, 0.2), 1, 8},
  };
  for (const auto& c : cases) {
    w->setActive(c.active);
    w->setDragging(c.dragging);
    w->setResizing(c.resizing);
    const auto style = w->frameStyle();
    EXPECT_EQ(style.borderWidth, c.border);
    EXPECT_EQ(style.border, c.borderColor);
    EXPECT_EQ(style.shadow, c.shadow);
    EXPECT_EQ(style.shadowSpread, c.spread);
    EXPECT_EQ(style.shadowBlur, c.blur);
  }
  // The shadow sits under the window in its parent and follows it, without catching the pointer.
  QWidget* shadow = w->shadow();
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->parentWidget(), host_.get());
  EXPECT_TRUE(shadow->geometry().contains(w->geometry()));
  w->move(300, 200);
  EXPECT_TRUE(shadow->geometry().contains(w->geometry()));
  EXPECT_TRUE(shadow->testAttribute(Qt::WA_TransparentForMouseEvents));
  w->hide();
  EXPECT_FALSE(shadow->isVisible());
  // Without a frame: no handles and no shadow.
  auto* page = show({editor()}, {}, false);
  EXPECT_EQ(page->shadow(), nullptr);
  EXPECT_EQ(page->resizeHandle(ResizeDirection::left), nullptr);
}

TEST_F(WindowChrome, SeveralChildrenShareTheBodyInPanels) {
  auto* w = show({editor("a"), editor("b"), editor("c"), editor("d")}, {});
  auto* splitter = qobject_cast<QSplitter*>(w->body());
  ASSERT_NE(splitter, nullptr);
  ASSERT_EQ(splitter->count(), 4);
  EXPECT_EQ(splitter->orientation(), Qt::Horizontal);
  const QList<int> sizes = splitter->sizes();
  for (int s : sizes) EXPECT_NEAR(s, 150, 2);
  // No panel goes below a tenth of the width.
  splitter->setSizes({600, 0, 0, 0});
  for (int s : splitter->sizes()) EXPECT_GE(s, 59);
}

TEST_F(WindowChrome, APressAnywhereFocusesAndStillReachesTheContent) {
  Recorder r;
  auto* field = editor();
  show({field}, r.callbacks());
  field->setText("abc");
  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(1, field->height() / 2));
  EXPECT_EQ(r.focuses, 1);
  EXPECT_EQ(field->cursorPosition(), 0);  // the field took the press too
  // A press outside the window is not the window's.
  QTest::mouseClick(host_.get(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(r.focuses, 1);
}
