#include <gtest/gtest.h>

#include <optional>

#include "core/navigation/window_geometry.h"
#include "support/geometry_printers.h"

using namespace kestrun;

namespace {

// Left, top, width, height.
QRectF r(double l, double t, double w, double h) { return {l, t, w, h}; }

// A workspace of a given size at the usual place.
QRectF workspaceOf(double width, double height = 700) { return r(4, 34, width, height); }

}  // namespace

TEST(WindowGeometry, WorkspaceLeavesRoomForTheBarsAndNeverCollapses) {
  struct Case {
    QSizeF screen;
    QRectF workspace;
  };
  const Case cases[] = {
      {{1400, 900}, r(4, 34, 1347, 782)},
      {{860, 800}, r(4, 34, 807, 682)},  // the smallest app window
      {{0, 0}, r(4, 34, 1, 1)},
      {{-5, 50}, r(4, 34, 1, 1)},
  };
  for (const auto& c : cases) EXPECT_EQ(windowWorkspace(c.screen), c.workspace) << c.screen.width();
}

TEST(WindowGeometry, DefaultRectangleIsCentredAt72By88PercentOrFullHeight) {
  const QRectF ws = workspaceOf(1000, 800);
  EXPECT_EQ(defaultWindowRect(ws, false), r(4 + 140, 34 + 48, 720, 704));
  EXPECT_EQ(defaultWindowRect(ws, true), r(4 + 140, 34, 720, 800));
  // Held to 200 at least and to the workspace at most.
  EXPECT_EQ(centeredWindowRect(ws, 50, 5000), r(4 + 400, 34, 200, 800));
  // A workspace below the minimum gives the workspace's own size instead of crossing limits.
  EXPECT_EQ(centeredWindowRect(r(4, 34, 150, 120), 300, 300), r(4, 34, 150, 120));
}

TEST(WindowGeometry, CascadeStepsThirtyPixelsAndStaysInTheWorkspace) {
  const QRectF ws = workspaceOf(1000, 800);
  const QRectF base = defaultWindowRect(ws, false);
  EXPECT_EQ(cascadeWindowRect(ws, false, 0), base);
  EXPECT_EQ(cascadeWindowRect(ws, false, 1), base.translated(30, 30));
  // Step 3 would leave the workspace at the bottom (82 + 90 + 704 > 834): the top is pulled back.
  EXPECT_EQ(cascadeWindowRect(ws, false, 3), r(144 + 90, 34 + 800 - 704, 720, 704));
  // Larger than the workspace: the left and top edges stay at the workspace's.
  EXPECT_EQ(clampedIntoWorkspace(r(-50, -50, 2000, 2000), ws), r(4, 34, 2000, 2000));
}

TEST(WindowGeometry, ColumnsWhileEachStaysAtLeast360Wide) {
  struct Case {
    double width;
    int windows;
    int columns;
  };
  const Case cases[] = {
      {900, 2, 2},  {720, 2, 0},  {728, 2, 2},  {1200, 3, 3}, {1000, 3, 2}, {1096, 3, 3},
      {1095, 3, 2}, {727, 3, 0},  {2000, 4, 0}, {2000, 1, 0}, {2000, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tileColumnCount(c.width, c.windows), c.columns) << c.width << " with " << c.windows;
}

TEST(WindowGeometry, TilingPlacesColumnsOrCascades) {
  // Two windows on 900: side by side, 446 wide, 8 apart, full height.
  EXPECT_EQ(tiledWindowRects(workspaceOf(900), {false, false}),
            (std::vector<QRectF>{r(4, 34, 446, 700), r(458, 34, 446, 700)}));
  // Two on 720: (720 - 8) / 2 = 356 < 360, so they cascade 30 apart.
  const QRectF ws720 = workspaceOf(720);
  const QRectF d = defaultWindowRect(ws720, false);
  EXPECT_EQ(tiledWindowRects(ws720, {false, false}), (std::vector<QRectF>{d, d.translated(30, 30)}));
  // Three on 1200: three columns of (1200 - 16) / 3.
  const double c3 = (1200 - 16) / 3.0;
  EXPECT_EQ(tiledWindowRects(workspaceOf(1200), {false, false, false}),
            (std::vector<QRectF>{r(4, 34, c3, 700), r(4 + c3 + 8, 34, c3, 700), r(4 + 2 * (c3 + 8), 34, c3, 700)}));
  // Three on 1000: two columns of 496; the third window shares the first column.
  EXPECT_EQ(tiledWindowRects(workspaceOf(1000), {false, false, false}),
            (std::vector<QRectF>{r(4, 34, 496, 700), r(508, 34, 496, 700), r(4, 34, 496, 700)}));
  // Four cascade from the default rectangle, each by its own height rule.
  const QRectF ws = workspaceOf(1400, 800);
  const auto four = tiledWindowRects(ws, {false, true, false, false});
  ASSERT_EQ(four.size(), 4u);
  EXPECT_EQ(four[0], defaultWindowRect(ws, false));
  EXPECT_EQ(four[1], cascadeWindowRect(ws, true, 1));
  EXPECT_EQ(four[1].height(), 800);
  EXPECT_EQ(four[3], cascadeWindowRect(ws, false, 3));
  // One window takes its default rectangle, not a column.
  EXPECT_EQ(tiledWindowRects(ws, {true}), (std::vector<QRectF>{defaultWindowRect(ws, true)}));
}

TEST(WindowGeometry, DragKeeps100PixelsOnScreenAndTheTopBetweenItsLimits) {
  const QSizeF screen(1400, 900);
  const QRectF window = r(300, 100, 600, 500);
  struct Case {
    double dx, dy;
    QRectF expected;
  };
  const Case cases[] = {
      {10, 5, r(310, 105, 600, 500)},
      {-5000, 0, r(-500, 100, 600, 500)},  // 100 pixels of the window stay inside on the left
      {5000, 0, r(1300, 100, 600, 500)},   // and on the right
      {0, -5000, r(300, 30, 600, 500)},
      {0, 5000, r(300, 840, 600, 500)},
  };
  for (const auto& c : cases) EXPECT_EQ(movedWindowRect(window, c.dx, c.dy, screen), c.expected) << c.dx << "," << c.dy;
  // A screen too small for the limits leaves the window where it is.
  EXPECT_EQ(movedWindowRect(window, 10, 10, QSizeF(1400, 80)), std::nullopt);
  EXPECT_EQ(movedWindowRect(r(0, 100, 50, 300), 10, 0, QSizeF(120, 900)), std::nullopt);
}

TEST(WindowGeometry, ResizeFollowsThePointerWithinTheLimits) {
  const QSizeF screen(1400, 900);
  const QRectF window = r(300, 100, 600, 500);  // right 900, bottom 600
  struct Case {
    ResizeDirection direction;
    double dx, dy;
    QRectF expected;
  };
  const Case cases[] = {
      {ResizeDirection::left, 50, 99, r(350, 100, 550, 500)},      // the unmoved axis ignores dy
      {ResizeDirection::left, 1000, 0, r(700, 100, 200, 500)},     // stops at 200 wide; the right edge stays
      {ResizeDirection::left, -1000, 0, r(8, 100, 892, 500)},      // 8 from the left
      {ResizeDirection::right, 40, 0, r(300, 100, 640, 500)},
      {ResizeDirection::right, 5000, 0, r(300, 100, 1092, 500)},   // 8 from the right
      {ResizeDirection::right, -5000, 0, r(300, 100, 200, 500)},
      {ResizeDirection::top, 0, -1000, r(300, 28, 600, 572)},      // 28 from the top
      {ResizeDirection::top, 0, 1000, r(300, 400, 600, 200)},
      {ResizeDirection::bottom, 0, 1000, r(300, 100, 600, 792)},   // 8 from the bottom
      {ResizeDirection::topLeft, -20, -30, r(280, 70, 620, 530)},  // grows both ways
      {ResizeDirection::topRight, 20, -30, r(300, 70, 620, 530)},
      {ResizeDirection::bottomLeft, -20, 30, r(280, 100, 620, 530)},
      {ResizeDirection::bottomRight, 20, 30, r(300, 100, 620, 530)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(resizedWindowRect(window, c.dx, c.dy, c.direction, screen), c.expected)
        << static_cast<int>(c.direction) << " by " << c.dx << "," << c.dy;
}

TEST(WindowGeometry, ResizeWithoutRoomLeavesTheWindowUnchanged) {
  const QSizeF screen(1400, 900);
  // Dragged so far right that 200 no longer fits before the right limit (1400 - 1250 - 8 < 200).
  const QRectF farRight = r(1250, 100, 400, 300);
  EXPECT_EQ(resizedWindowRect(farRight, 10, 0, ResizeDirection::right, screen), std::nullopt);
  EXPECT_EQ(resizedWindowRect(farRight, 10, 10, ResizeDirection::bottomRight, screen), std::nullopt);
  EXPECT_EQ(resizedWindowRect(farRight, -10, 0, ResizeDirection::left, screen), r(1240, 100, 410, 300));
  // Pushed left until its right edge is within 208 of the left: the left edge has no room.
  EXPECT_EQ(resizedWindowRect(r(-400, 100, 600, 300), 5, 0, ResizeDirection::left, screen), std::nullopt);
  // Near the bottom: the top edge of a window whose bottom is above 228 has no room.
  EXPECT_EQ(resizedWindowRect(r(100, 30, 400, 150), 0, -5, ResizeDirection::topLeft, screen), std::nullopt);
  EXPECT_EQ(resizedWindowRect(r(100, 800, 400, 300), 0, 5, ResizeDirection::bottom, screen), std::nullopt);
}

TEST(WindowGeometry, SnapTableIn1400By900) {
  const QSizeF screen(1400, 900);
  struct Case {
    SnapPosition position;
    const char* name;
    QRectF expected;
  };
  const Case cases[] = {
      {SnapPosition::fullScreen, "fullScreen", r(4, 34, 1352, 786)},
      {SnapPosition::leftHalf, "leftHalf", r(4, 34, 694, 862)},
      {SnapPosition::rightHalf, "rightHalf", r(701, 34, 694, 862)},
      {SnapPosition::topLeft, "topLeft", r(4, 34, 694, 414)},
      {SnapPosition::topRight, "topRight", r(701, 34, 694, 414)},
      {SnapPosition::bottomLeft, "bottomLeft", r(4, 456, 694, 414)},
      {SnapPosition::bottomRight, "bottomRight", r(701, 456, 694, 414)},
  };
  ASSERT_EQ(std::size(cases), kSnapPositions.size());
  for (size_t i = 0; i < kSnapPositions.size(); ++i) {
    EXPECT_EQ(kSnapPositions[i], cases[i].position);  // the menu's order
    EXPECT_STREQ(snapPositionName(cases[i].position), cases[i].name);
    EXPECT_EQ(snappedWindowRect(cases[i].position, screen), cases[i].expected) << cases[i].name;
  }
  // Not clamped, not held to 200: a tiny screen gives tiny or negative sizes as the table says.
  EXPECT_EQ(snappedWindowRect(SnapPosition::topLeft, QSizeF(300, 200)), r(4, 34, 144, 64));
  EXPECT_EQ(snappedWindowRect(SnapPosition::fullScreen, QSizeF(40, 100)), r(4, 34, -8, -14));
}
