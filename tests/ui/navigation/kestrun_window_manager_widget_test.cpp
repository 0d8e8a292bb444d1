#include <QPropertyAnimation>

#include "navigation_test_support.h"
#include "ui/kestrun_ui_library/context_menu/kit_context_menu.h"

using namespace kestrun;
using namespace kestrun::test;

namespace {

class WindowLayer : public MainWindowFixture {
 protected:
  // One window moved to a known rectangle.
  KestrunResizableWindow* windowAt(const QRectF& rect) {
    controller_->openInDetailView(editor(), "Ride");
    controller_->updateDetailViewPositionById("window_0", rect);
    drain();
    return chrome("window_0");
  }
};

}  // namespace

TEST_F(WindowLayer, WindowsFloatAboveTheScaffoldInStackingOrder) {
  showMainWindow(1400, 900);
  controller_->openInDetailView(editor(), "A");
  controller_->openInDetailView(editor(), "B");
  drain();
  EXPECT_EQ(layer_->scaffold()->geometry(), QRect(0, 0, 1400, 900));
  const QPoint insideBoth = chrome("window_1")->geometry().center();
  controller_->updateDetailViewPositionById("window_0", QRectF(chrome("window_1")->geometry()));
  drain();
  EXPECT_TRUE(chrome("window_1")->isAncestorOf(layer_->childAt(insideBoth)) ||
              layer_->childAt(insideBoth) == chrome("window_1"));
  controller_->focusWindow("window_0");
  drain();
  EXPECT_EQ(layer_->windowWidgets().back(), chrome("window_0"));
  QWidget* hit = layer_->childAt(insideBoth);
  EXPECT_TRUE(hit == chrome("window_0") || chrome("window_0")->isAncestorOf(hit));
  EXPECT_EQ(chrome("window_0")->objectName(), "window_window_0");
  // A hidden window is neither painted nor hit.
  controller_->hideDetailViewWindowById("window_0");
  drain();
  EXPECT_FALSE(chrome("window_0")->isVisible());
  hit = layer_->childAt(insideBoth);
  EXPECT_FALSE(hit == chrome("window_0") || chrome("window_0")->isAncestorOf(hit));
}

TEST_F(WindowLayer, DoubleClickSnapsFullScreenAndTheSnapMenuSnapsElsewhere) {
  showMainWindow(1400, 900);
  auto* w = windowAt(QRectF(300, 100, 500, 400));
  QTest::mouseDClick(w->titleBar(), Qt::LeftButton, {}, QPoint(150, 16));
  drain();
  EXPECT_EQ(controller_->windows()[0].position, QRectF(4, 34, 1352, 786));
  EXPECT_TRUE(controller_->windows()[0].animate);
  EXPECT_EQ(w->geometry(), QRect(4, 34, 1352, 786));  // motion is reduced in these tests
  w->toggleSnapMenu();
  QTest::mouseClick(w->snapMenu()->rowAt(6), Qt::LeftButton);  // bottomRight
  drain();
  EXPECT_EQ(w->geometry(), QRect(701, 456, 694, 414));
}

TEST_F(WindowLayer, SnapsGlideIn200MillisecondsWhileDragsJump) {
  showMainWindow(1400, 900);
  auto* w = windowAt(QRectF(300, 100, 500, 400));
  setReduceMotionOverride(false);
  controller_->updateDetailViewPositionById("window_0", snappedWindowRect(SnapPosition::leftHalf, QSizeF(1400, 900)),
                                            true);
  QPropertyAnimation* glide = nullptr;
  for (auto* a : w->findChildren<QPropertyAnimation*>())
    if (a->targetObject() == w && a->propertyName() == "geometry") glide = a;
  ASSERT_NE(glide, nullptr);
  EXPECT_EQ(glide->state(), QAbstractAnimation::Running);
  EXPECT_EQ(glide->duration(), 200);
  EXPECT_EQ(glide->easingCurve().type(), QEasingCurve::InOutCubic);
  EXPECT_EQ(w->geometry(), QRect(300, 100, 500, 400));  // not there yet
  glide->setCurrentTime(100);
  EXPECT_NE(w->geometry(), QRect(300, 100, 500, 400));
  glide->setCurrentTime(200);
  EXPECT_EQ(w->geometry(), QRect(4, 34, 694, 862));
  // A drag step lands at once, stopping any glide.
  controller_->updateDetailViewPositionById("window_0", snappedWindowRect(SnapPosition::fullScreen, QSizeF(1400, 900)),
                                            true);
  dragBy(w->titleBar(), QPoint(200, 16), {QPoint(10, 10)});
  EXPECT_NE(glide->state(), QAbstractAnimation::Running);
  EXPECT_EQ(w->geometry(), QRect(14, 44, 1352, 786));
}

TEST_F(WindowLayer, ResizingByTheEdgesAndCorners) {
  showMainWindow(1400, 900);
  auto* w = windowAt(QRectF(300, 100, 600, 500));
  // The left edge dragged right stops at 200 wide; the right edge does not move.
  dragBy(w->resizeHandle(ResizeDirection::left), QPoint(4, 200), {QPoint(100, 0), QPoint(1000, 0)});
  EXPECT_EQ(w->geometry(), QRect(700, 100, 200, 500));
  // The top-left corner dragged up and left enlarges both ways.
  dragBy(w->resizeHandle(ResizeDirection::topLeft), QPoint(4, 4), {QPoint(-50, -40)});
  EXPECT_EQ(w->geometry(), QRect(650, 60, 250, 540));
  EXPECT_FALSE(controller_->windows()[0].animate);
  // Dragging up stops at top 30; dragging the grip grows to 8 from the right edge.
  dragBy(w->titleBar(), QPoint(100, 16), {QPoint(0, -500)});
  EXPECT_EQ(w->geometry().top(), 30);
  dragBy(w->resizeGrip(), QPoint(8, 8), {QPoint(2000, 0)});
  EXPECT_EQ(w->geometry().right() + 1, 1400 - 8);
}

TEST_F(WindowLayer, AResizeStepWithoutRoomLeavesTheWindowUnchanged) {
  showMainWindow(1400, 900);
  auto* w = windowAt(QRectF(1250, 100, 400, 300));
  const QRectF before = controller_->windows()[0].position;
  dragBy(w->resizeHandle(ResizeDirection::right), QPoint(2, 100), {QPoint(-5, 0)});
  EXPECT_EQ(controller_->windows()[0].position, before);
  EXPECT_EQ(w->geometry(), QRect(1250, 100, 400, 300));
}
