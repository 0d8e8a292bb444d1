// Scrolling from a tile's inner list into the dashboard, and the full-screen widget page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/features/home/dashboard_widget/scroll_handoff_rules.h"
#include "ui/features/home/dashboard_widget/full_screen_dialog.h"
#include "ui/features/home/dashboard_widget/kestrun_widget_widget.h"
#include "ui/features/home/dashboard_widget/scroll_handoff_to_primary.h"
#include "ui/kestrun_ui_library/common/scroll_controller.h"
#include "widget_tile_fakes.h"

namespace kestrun {
namespace {

using namespace kestrun::test;

// A dashboard scroll view 300 high over 1000 of content, attached to a scroll controller.
struct Dashboard {
  QScrollArea area;
  ScrollController controller;
  Dashboard() {
    auto* content = new QWidget;
    content->setFixedSize(300, 1000);
    area.setWidget(content);
    area.resize(320, 300);
    area.show();
    controller.attach(&area);
  }
  double offset() const { return controller.offset(); }
};

TEST(ScrollHandoff, InnerUpdatesMoveTheDashboardOnlyAtTheInnerEdge) {
  struct Case {
    const char* name;
    ScrollMetrics inner;
    std::optional<double> delta;
    double outerStart;
    std::optional<double> outerTarget;
  };
  const Case cases[] = {
      {"within 1 px of the end, moving down", {399.2, 0, 400}, 12, 100, 112},
      {"mid-table only scrolls the table", {200, 0, 400}, 12, 100, std::nullopt},
      {"0.5 px from the top counts as the top", {0.5, 0, 400}, -20, 100, 80},
      {"at the top moving down stays inside", {0, 0, 400}, 12, 100, std::nullopt},
      {"dashboard already at its bottom", {400, 0, 400}, 12, 700, std::nullopt},
      {"no delta", {400, 0, 400}, std::nullopt, 100, std::nullopt},
      {"clamped to the dashboard's end", {400, 0, 400}, 50, 690, 700},
  };
  for (const auto& c : cases) {
    const ScrollMetrics outer{c.outerStart, 0, 700};
    EXPECT_EQ(handoffForInnerUpdate(c.inner, c.delta, outer), c.outerTarget) << c.name;
  }
  EXPECT_EQ(handoffForInnerUpdate({400, 0, 400}, 12, std::nullopt), std::nullopt) << "no outer position";
  EXPECT_EQ(handoffForInnerUpdate({400, 0, 400}, 0.005, ScrollMetrics{100, 0, 700}), std::nullopt) << "under 0.01 px";
}

TEST(ScrollHandoff, WheelTurnsWithAndWithoutKnownInnerMetrics) {
  const ScrollMetrics outer{100, 0, 700};
  EXPECT_EQ(handoffForWheel(std::nullopt, 40, outer), 140.0) << "nothing reported yet: the dashboard takes it";
  EXPECT_EQ(handoffForWheel(ScrollMetrics{400, 0, 400}, 40, outer), 140.0) << "inner at its end";
  EXPECT_EQ(handoffForWheel(ScrollMetrics{200, 0, 400}, 40, outer), std::nullopt) << "inner mid-way";
  EXPECT_EQ(handoffForWheel(ScrollMetrics{0, 0, 400}, -40, outer), 60.0) << "inner at its top, turning up";
  EXPECT_EQ(handoffForWheel(ScrollMetrics{400, 0, 400}, 0, outer), std::nullopt);
}

TEST(ScrollHandoff, AnInnerListScrolledToItsEndMovesTheDashboardBySameDelta) {
  Dashboard dashboard;
  dashboard.controller.jumpTo(100);
  auto* list = new QListWidget;
  for (int i = 0; i < 60; ++i) list->addItem(QString("Session %1").arg(i));
  list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  ScrollHandoffToPrimary handoff(list, &dashboard.controller, true);
  handoff.resize(300, 200);
  handoff.show();
  QApplication::processEvents();

  QScrollBar* bar = list->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 100);
  bar->setValue(bar->maximum() / 2);
  EXPECT_DOUBLE_EQ(dashboard.offset(), 100) << "mid-list: only the list moves";
  const int start = bar->maximum() - 15;
  bar->setValue(start);
  bar->setValue(bar->maximum());
  EXPECT_DOUBLE_EQ(dashboard.offset(), 115) << "the step that reached the end moves the dashboard as much";
  ASSERT_TRUE(handoff.lastInnerMetrics().has_value());

  EXPECT_TRUE(handoff.handleWheel(30)) << "at the end, every downward wheel turn scrolls the dashboard";
  EXPECT_DOUBLE_EQ(dashboard.offset(), 145);
}

TEST(ScrollHandoff, HorizontalListsAndMissingOuterViewsNeverHandOff) {
  Dashboard dashboard;
  dashboard.controller.jumpTo(100);
  auto* wide = new QScrollArea;
  auto* content = new QWidget;
  content->setFixedSize(2000, 100);
  wide->setWidget(content);
  ScrollHandoffToPrimary handoff(wide, &dashboard.controller, true);
  handoff.resize(300, 150);
  handoff.show();
  QApplication::processEvents();
  wide->horizontalScrollBar()->setValue(wide->horizontalScrollBar()->maximum());
  EXPECT_DOUBLE_EQ(dashboard.offset(), 100);

  ScrollHandoffToPrimary alone(new QListWidget, nullptr, true);
  EXPECT_FALSE(alone.handleWheel(30)) << "no outer scroll view above it";
}

TEST(FullScreenDialog, BoxIsTheWindowLessItsInsets) {
  EXPECT_EQ(FullScreenDialog::boxSize({1200, 800}), QSize(1136, 736));
  EXPECT_EQ(fullScreenWidgetBox(1200, 800, 20, 10), std::make_pair(1136.0, 706.0));
}

TEST(FullScreenDialog, HoldsTheFullScreenTileAndCloses) {
  CleanTileServices clean;
  int closed = 0;
  FullScreenDialog page(tileSpec("note-1", "note", "Plan"), [&] { ++closed; });
  ASSERT_NE(page.tile(), nullptr);
  EXPECT_TRUE(page.tile()->isFullScreen());
  EXPECT_EQ(page.tile()->parentScrollController(), nullptr) << "full screen hands nothing to the dashboard";
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  QApplication::sendEvent(page.closeButton(), &press);
  EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace kestrun
