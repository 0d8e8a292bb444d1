// The grid dashboard's formulas, its remembered positions and the placement engine of its grid component.
#include <gtest/gtest.h>

#include "core/kestrun_widgets/dashboard_grid/dashboard_grid_rules.h"
#include "dashboard_test_support.h"

namespace kestrun {
namespace {

using test::widgetAt;

TEST(DashboardGridFormulas, ColumnsWithHysteresisAndSlotHeights) {
  const std::pair<double, int> columns[] = {{849, 8}, {850, 8}, {1100, 10}, {1320, 12}, {500, 6}, {0, 6}, {2000, 18}};
  for (const auto& [w, n] : columns) EXPECT_EQ(calculateGridColumns(w), n) << w;

  GridColumnHysteresis h;
  EXPECT_EQ(h.update(1000), 9);
  EXPECT_EQ(h.update(1020), 9);  // within 20 px: kept
  EXPECT_EQ(h.update(980), 9);
  EXPECT_EQ(h.update(1021), 9);  // recomputed (floor(1021 / 110) = 9), and 1,021 is the new reference
  EXPECT_EQ(h.update(1100), 10);
  GridColumnHysteresis narrowing;
  narrowing.update(1320);
  EXPECT_EQ(narrowing.update(1300), 12);
  EXPECT_EQ(narrowing.update(1299), 11);

  std::vector<KestrunWidgetSpecV2> fiveCards, tenWithChart, mapAndCards;
  for (int i = 0; i < 5; ++i) fiveCards.push_back(widgetAt("s" + std::to_string(i), 0, i, 2, 1, "statCard"));
  for (int i = 0; i < 10; ++i) tenWithChart.push_back(widgetAt("c" + std::to_string(i), 0, i, 2, 1, i == 3 ? "chart" : "note"));
  mapAndCards = {widgetAt("m", 0, 0, 4, 3, "sessionMap"), widgetAt("s", 4, 0, 2, 1, "statCard")};
  struct Case {
    double width;
    const std::vector<KestrunWidgetSpecV2>* widgets;
    double expected;
  };
  const std::vector<KestrunWidgetSpecV2> none;
  const Case slotCases[] = {{400, &fiveCards, 140},  {1000, &tenWithChart, 110}, {1000, &mapAndCards, 90},
                        {1000, &none, 75},       {400, &tenWithChart, 209},  {400, &mapAndCards, 170},
                        {std::nan(""), &none, 140}};
  for (const auto& c : slotCases) EXPECT_DOUBLE_EQ(calculateSlotHeight(c.width, *c.widgets), c.expected) << c.width;
}

TEST(DashboardGridFormulas, ItemsClampedAndRememberedPositions) {
  DashboardGridPositions positions;
  const std::vector<KestrunWidgetSpecV2> widgets{widgetAt("wide", 0, 0, 12, 2), widgetAt("edge", 7, 2, 3, 1),
                                                 widgetAt("up", 1, -4, 2, 2)};
  const auto items = positions.buildItems(widgets, 8);
  EXPECT_EQ(items[0].rect, (GridRect{0, 0, 8, 2}));
  EXPECT_EQ(items[1].rect, (GridRect{5, 2, 3, 1}));
  EXPECT_EQ(items[2].rect, (GridRect{1, 0, 2, 2}));

  // Outside edit mode a report only remembers; in edit mode it becomes the widget's new layout.
  EXPECT_FALSE(positions.onPositionChanged({"edge", {9, 4, 3, 1}}, widgets, false));
  const auto updated = positions.onPositionChanged({"up", {10, 6, 2, 3}}, widgets, true);
  ASSERT_TRUE(updated);
  EXPECT_EQ(updated->layout().x, 10);
  EXPECT_EQ(updated->layout().height, 3);
  // A report for a removed widget is dropped and forgotten.
  EXPECT_FALSE(positions.onPositionChanged({"gone", {0, 0, 1, 1}}, widgets, true));
  EXPECT_EQ(positions.remembered().count("gone"), 0u);

  // Narrowing from 12 to 8 columns keeps the remembered places, clamped into the columns.
  const auto narrowed = positions.buildItems(widgets, 8);
  EXPECT_EQ(narrowed[1].rect, (GridRect{5, 4, 3, 1}));
  EXPECT_EQ(narrowed[2].rect, (GridRect{6, 6, 2, 3}));
  // Widgets that are gone are forgotten on the next build.
  positions.buildItems({widgets[0]}, 8);
  EXPECT_EQ(positions.remembered().size(), 0u);

  EXPECT_TRUE(gridWidgetsEqual(widgets, widgets));
  EXPECT_FALSE(gridWidgetsEqual(widgets, {widgets[0], widgets[1], widgets[1]}));
}

TEST(DashboardGridFormulas, ScrollOffsetsNeverFail) {
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  struct Case {
    double current, wanted, min, max, expected;
  };
  const Case cases[] = {{0, 50, 0, 100, 50}, {0, -5, 0, 100, 0}, {10, 500, 0, 100, 100},
                        {10, 50, nan, 100, 10}, {10, 50, 0, inf, 10}, {nan, 50, 0, nan, 0}, {30, 50, 100, 0, 30}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(safeClampScrollOffset(c.current, c.wanted, c.min, c.max), c.expected) << c.wanted;
}

std::string layoutOf(const GridLayoutEngine& e) {
  std::string out;
  for (const auto& i : e.items())
    out += i.id + "(" + std::to_string(i.rect.x) + "," + std::to_string(i.rect.y) + "," + std::to_string(i.rect.width) +
           "x" + std::to_string(i.rect.height) + ") ";
  return out;
}

TEST(DashboardGridEngine, StoredOverlapsGoToTheFirstFreePlace) {
  struct Case {
    const char* name;
    std::vector<GridLayoutItem> items;
    int columns;
    std::string expected;
  };
  const Case cases[] = {
      {"the later of two at one place moves", {{"a", {0, 0, 4, 2}}, {"b", {0, 0, 4, 2}}}, 12, "a(0,0,4x2) b(4,0,4x2) "},
      {"first row without room", {{"a", {0, 0, 8, 1}}, {"b", {0, 0, 4, 1}}}, 8, "a(0,0,8x1) b(0,1,4x1) "},
      {"past the right edge is shrunk", {{"a", {2, 0, 20, 1}}}, 8, "a(2,0,6x1) "},
      {"no overlap stays", {{"a", {0, 3, 2, 1}}, {"b", {6, 0, 2, 1}}}, 8, "a(0,3,2x1) b(6,0,2x1) "},
  };
  for (const auto& c : cases) EXPECT_EQ(layoutOf(GridLayoutEngine(c.items, c.columns)), c.expected) << c.name;
}

TEST(DashboardGridEngine, GesturesPushDownShrinkAndReportOncePerChangedItem) {
  // a b
  // c
  const std::vector<GridLayoutItem> start{{"a", {0, 0, 4, 2}}, {"b", {4, 0, 4, 2}}, {"c", {0, 2, 4, 2}}};
  struct Case {
    const char* name;
    std::string item;
    std::vector<GridRect> steps;
    std::string layout;
    std::vector<std::string> reported;
  };
  const Case cases[] = {
      {"move onto b pushes b down", "a", {{2, 0, 4, 2}, {4, 0, 4, 2}}, "a(4,0,4x2) b(4,2,4x2) c(0,2,4x2) ", {"a", "b"}},
      {"pushes cascade in start order", "b", {{0, 1, 4, 2}}, "a(0,3,4x2) b(0,1,4x2) c(0,5,4x2) ", {"a", "b", "c"}},
      {"nothing slides up into freed space", "a", {{8, 0, 4, 2}}, "a(8,0,4x2) b(4,0,4x2) c(0,2,4x2) ", {"a"}},
      {"moving past the right edge shrinks", "b", {{10, 0, 4, 2}}, "a(0,0,4x2) b(10,0,2x2) c(0,2,4x2) ", {"b"}},
      {"resizing taller pushes c", "a", {{0, 0, 4, 3}}, "a(0,0,4x3) b(4,0,4x2) c(0,3,4x2) ", {"a", "c"}},
      {"resizing below the minimum stops at 1x1", "c", {{0, 2, 0, 0}}, "a(0,0,4x2) b(4,0,4x2) c(0,2,1x1) ", {"c"}},
      {"back to the start reports nothing", "a", {{4, 4, 4, 2}, {0, 0, 4, 2}}, "a(0,0,4x2) b(4,0,4x2) c(0,2,4x2) ", {}},
  };
  for (const auto& c : cases) {
    GridLayoutEngine engine(start, 12);
    ASSERT_TRUE(engine.beginGesture(c.item)) << c.name;
    for (const auto& step : c.steps) engine.updateGesture(step);
    EXPECT_EQ(layoutOf(engine), c.layout) << c.name;
    std::vector<std::string> reported;
    for (const auto& i : engine.endGesture()) reported.push_back(i.id);
    EXPECT_EQ(reported, c.reported) << c.name;
  }
  GridLayoutEngine engine(start, 12);
  EXPECT_FALSE(engine.beginGesture("missing"));
  engine.beginGesture("a");
  EXPECT_FALSE(engine.beginGesture("b"));  // one gesture at a time
  engine.updateGesture({4, 0, 4, 2});
  engine.cancelGesture();
  EXPECT_EQ(layoutOf(engine), layoutOf(GridLayoutEngine(start, 12)));
  EXPECT_TRUE(engine.endGesture().empty());
}

}  // namespace
}  // namespace kestrun
