// Inspect mode: the first tap enters it and places the cursor on the nearest point, a tap elsewhere moves
// it, a second tap on the same slot opens the context menu; drags scrub only while inspecting.
#include "core/graph/plot/chart_inspect_controller.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/graph/plot/chart_hover_controller.h"

namespace kestrun {
namespace {

// Five slots 0..4 on -0.5 .. 4.5 over a plot 500 wide with 40 of y labels on the left.
struct InspectFixture {
  ChartInspectController controller;
  ChartHoverController hover{{0, 1, 2, 3, 4}};
  std::vector<double> inspected;
  std::vector<QPointF> menus;
  int modeChanges = 0;
  ChartInspectGestures gestures{controller, hover, {540, 40, 0, -0.5, 4.5},
                                [this](double x) { inspected.push_back(x); },
                                [this](QPointF at) { menus.push_back(at); }};
  InspectFixture() { QObject::connect(&controller, &ChartInspectController::changed, [this] { ++modeChanges; }); }
  ChartInspectGestures::TapOutcome tapAt(double localX) {
    gestures.tapDown({localX, 50}, {localX + 1000, 550});
    return gestures.tap();
  }
};

double localOf(double x) { return 40 + (x + 0.5) * 100; }

TEST(ChartInspectMode, TapsPlaceMoveAndOpenTheMenuOnTheSameSlot) {
  InspectFixture f;
  using T = ChartInspectGestures::TapOutcome;
  EXPECT_EQ(f.tapAt(localOf(2.6)), T::placed);  // cursor at 2.6 on five slots → index 3
  EXPECT_TRUE(f.controller.isActive());
  EXPECT_EQ(f.hover.highlightX(), 3.0);
  EXPECT_EQ(f.tapAt(localOf(1.2)), T::placed);  // another point moves the cursor
  EXPECT_EQ(f.hover.highlightX(), 1.0);
  EXPECT_TRUE(f.menus.empty());
  EXPECT_EQ(f.tapAt(localOf(0.8)), T::openedMenu);  // the same slot again
  ASSERT_EQ(f.menus.size(), 1u);
  EXPECT_EQ(f.menus[0], QPointF(localOf(0.8) + 1000, 550));
  EXPECT_EQ(f.inspected, (std::vector<double>{3, 1, 1}));
  EXPECT_EQ(f.modeChanges, 1);

  // A tap without a tap-down does nothing; leaving and re-entering notifies once each.
  ChartInspectGestures fresh{f.controller, f.hover, {540, 40, 0, -0.5, 4.5}, {}};
  EXPECT_EQ(fresh.tap(), T::none);
  f.controller.deactivate();
  f.controller.deactivate();
  EXPECT_EQ(f.modeChanges, 2);
  // The first tap after leaving only places the cursor, even on the slot it stands on.
  EXPECT_EQ(f.tapAt(localOf(1)), T::placed);
}

TEST(ChartInspectMode, LongPressOpensTheMenuAndDragsScrubOnlyWhileActive) {
  InspectFixture f;
  EXPECT_FALSE(f.gestures.drag({localOf(2), 10}));  // idle: the drag belongs to the page
  EXPECT_FALSE(f.hover.highlightX().has_value());
  EXPECT_TRUE(f.gestures.longPress({localOf(3.9), 10}, {7, 8}));
  EXPECT_TRUE(f.controller.isActive());
  EXPECT_EQ(f.hover.highlightX(), 4.0);
  EXPECT_EQ(f.menus, (std::vector<QPointF>{{7, 8}}));
  EXPECT_TRUE(f.gestures.drag({-30, 10}));  // clamped into the plot: the first slot
  EXPECT_EQ(f.hover.highlightX(), 0.0);
}

TEST(ChartInspectMode, PositionToXAndSlotTolerance) {
  const ChartInspectGeometry g{540, 40, 0, -0.5, 4.5};
  EXPECT_DOUBLE_EQ(*g.domainXFromLocal(40), -0.5);
  EXPECT_DOUBLE_EQ(*g.domainXFromLocal(290), 2.0);
  EXPECT_DOUBLE_EQ(*g.domainXFromLocal(9999), 4.5);
  EXPECT_FALSE((ChartInspectGeometry{540, 40, 0, 3, 3}.domainXFromLocal(100)).has_value());
  // A width below the insets still maps (plot width at least 1).
  EXPECT_DOUBLE_EQ(*(ChartInspectGeometry{10, 40, 20, 0, 10}.domainXFromLocal(41)), 10);

  const ChartInspectGeometry ms{500, 0, 0, 0, 1e9};  // a millionth of the range: 1000
  EXPECT_TRUE(ms.isSameSlot(5000, 6000));
  EXPECT_FALSE(ms.isSameSlot(5000, 6001));
  EXPECT_TRUE((ChartInspectGeometry{500, 0, 0, 2, 2}.isSameSlot(1, 1 + 1e-10)));
  EXPECT_FALSE((ChartInspectGeometry{500, 0, 0, 2, 2}.isSameSlot(1, 1 + 1e-8)));
}

}  // namespace
}  // namespace kestrun
