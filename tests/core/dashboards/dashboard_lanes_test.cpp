// The lane model, the lane view's column rules and the moves of the lane toolbar, as tables.
#include <gtest/gtest.h>

#include "core/kestrun_widgets/dashboard_lanes/lane_layout.h"
#include "core/kestrun_widgets/dashboard_lanes/lane_moves.h"
#include "dashboard_test_support.h"

namespace kestrun {
namespace {

using test::widgetAt;

// A lane widget: lane x, section y, order z, width (2 half, 4 full).
KestrunWidgetSpecV2 laneWidget(const std::string& id, int64_t lane, int64_t section, int64_t z, int64_t width = 4,
                               const std::string& view = "statCard") {
  return widgetAt(id, lane, section, width, 1, view, z);
}

// "id@lane,section,z" for each section widget of each lane.
std::vector<std::string> describe(const std::vector<DashboardLaneRenderable>& lanes) {
  std::vector<std::string> out;
  for (const auto& lane : lanes)
    for (const auto& s : lane.sections) {
      std::string text = std::to_string(lane.laneIndex) + "/" + std::to_string(s.index) + ":";
      for (const auto& w : s.widgets) text += " " + w.widgetId + (w.size == LaneWidgetSize::full ? "F" : "H");
      out.push_back(text);
    }
  return out;
}

TEST(DashboardLanesModel, BuildLanesFromLayoutsAndMarkers) {
  struct Case {
    const char* name;
    std::vector<KestrunWidgetSpecV2> widgets;
    std::set<int> emptyLanes;
    EmptySectionMarkers emptySections;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"nothing, markers of sections alone", {}, {}, {{0, {1}}}, {}},
      {"marker lane with two empty sections", {}, {3}, {{3, {0, 2}}}, {"3/0:", "3/2:"}},
      {"lanes 0 and 2 only", {laneWidget("a", 2, 0, 0), laneWidget("b", 0, 0, 0)}, {}, {}, {"0/0: bF", "2/0: aF"}},
      {"width 3 full, 2 and 1 half", {laneWidget("a", 0, 0, 0, 3), laneWidget("b", 0, 0, 1, 2), laneWidget("c", 0, 0, 2, 1)},
       {}, {}, {"0/0: aF bH cH"}},
      {"equal orders keep list order", {laneWidget("a", 0, 0, 1), laneWidget("b", 0, 0, 0), laneWidget("c", 0, 0, 1)},
       {}, {}, {"0/0: bF aF cF"}},
      {"sections 0 and 5 only", {laneWidget("a", 0, 5, 0), laneWidget("b", 0, 0, 0)}, {}, {}, {"0/0: bF", "0/5: aF"}},
      {"section markers of unknown lanes ignored", {laneWidget("a", 1, 0, 0)}, {}, {{1, {2}}, {7, {0}}},
       {"1/0: aF", "1/2:"}},
      {"negative lanes first", {laneWidget("a", 0, 0, 0), laneWidget("b", -1, 0, 0)}, {}, {}, {"-1/0: bF", "0/0: aF"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(LanesFromWidgets::buildLanes(c.widgets, c.emptyLanes, c.emptySections)), c.expected) << c.name;

  const std::vector<KestrunWidgetSpecV2> widgets{laneWidget("a", 0, 0, 0)};
  const auto first = LanesFromWidgets::buildLanes(widgets, {}, {});
  const auto second = LanesFromWidgets::buildLanes(widgets, {}, {});
  EXPECT_NE(first[0].sections[0], second[0].sections[0]);  // fresh ids each build
  EXPECT_EQ(first[0].sections[0].widgets[0].copyWith({.id = second[0].sections[0].widgets[0].id}),
            second[0].sections[0].widgets[0]);
  EXPECT_EQ(toString(LaneWidgetSize::half), "LaneWidgetSize.half");
}

TEST(DashboardLanesModel, RowRuleAndSlotFitting) {
  const auto rowsOf = [](std::vector<std::pair<LaneWidgetSize, int64_t>> ws) {
    std::vector<DashboardSectionWidget> list;
    for (size_t i = 0; i < ws.size(); ++i) list.push_back({"", std::string(1, char('a' + i)), ws[i].first, ws[i].second});
    std::string out;
    for (const auto& r : groupLaneRows(list)) out += "[" + r.left.widgetId + (r.right ? r.right->widgetId : "") + "]";
    return out;
  };
  const auto H = LaneWidgetSize::half, F = LaneWidgetSize::full;
  EXPECT_EQ(rowsOf({{H, 0}, {H, 1}}), "[ab]");
  EXPECT_EQ(rowsOf({{H, 0}, {H, 2}}), "[a][b]");  // a gap in the orders
  EXPECT_EQ(rowsOf({{F, 0}, {H, 1}, {H, 2}, {H, 3}}), "[a][bc][d]");
  EXPECT_EQ(rowsOf({{H, 0}, {F, 1}, {H, 2}}), "[a][b][c]");

  // A half slot narrower than 220 (lane below 464) widens only the views that need room, never in edit mode.
  const auto chart = widgetAt("c", 0, 0, 2, 1, "chart"), card = widgetAt("s", 0, 0, 2, 1, "statCard");
  const DashboardSectionWidget half{"", "c", H, 0};
  EXPECT_EQ(fitLaneWidgetToSlot(half, &chart, 470 - 16, false).size, F);
  EXPECT_EQ(fitLaneWidgetToSlot(half, &card, 470 - 16, false).size, H);
  EXPECT_EQ(fitLaneWidgetToSlot(half, &chart, 480 - 16, false).size, H);
  EXPECT_EQ(fitLaneWidgetToSlot(half, &chart, 470 - 16, true).size, H);
}

TEST(DashboardLanesView, ColumnsAndLaneWidths) {
  struct Case {
    double width;
    size_t lanes;
    bool stacked;
    size_t columns;
    double laneWidth;
  };
  const Case cases[] = {
      {600, 1, true, 1, 0},     {601, 1, false, 1, 585},  {992, 3, false, 2, 480},
      {2000, 1, false, 1, 1040}, {2500, 7, false, 5, 484},
  };
  for (const auto& c : cases) {
    std::vector<DashboardLaneRenderable> lanes;
    for (size_t i = 0; i < c.lanes; ++i) lanes.push_back({static_cast<int>(i), {}});
    EXPECT_EQ(LaneLayout::isStacked(c.width), c.stacked) << c.width;
    if (c.stacked) continue;
    const auto columns = LaneLayout::balanceColumns(lanes, {}, c.width);
    EXPECT_EQ(columns.lanes.size(), c.columns) << c.width;
    EXPECT_DOUBLE_EQ(columns.laneWidth, c.laneWidth) << c.width;
  }
}

TEST(DashboardLanesView, HeightEstimatesBalanceTheColumns) {
  // 24 + (500 + 8) + (200 + 8): a full calendar, then two half stat cards sharing a row.
  const std::vector<KestrunWidgetSpecV2> widgets{laneWidget("cal", 0, 0, 0, 4, "basicCalendar"),
                                                 laneWidget("s1", 0, 0, 1, 2), laneWidget("s2", 0, 0, 2, 2),
                                                 laneWidget("chart", 1, 0, 0, 4, "chart"),
                                                 laneWidget("note", 2, 0, 0, 4, "note")};
  auto lanes = LanesFromWidgets::buildLanes(widgets, {3}, {});
  EXPECT_DOUBLE_EQ(LaneLayout::estimateLaneHeight(lanes[0], widgets), 740);
  EXPECT_DOUBLE_EQ(LaneLayout::estimateLaneHeight(lanes[3], widgets), 0);  // a marker lane
  // An unknown widget counts 200.
  EXPECT_DOUBLE_EQ(LaneLayout::estimateLaneHeight(lanes[0], {}), 24 + 208 + 208);

  // 992 px, two columns: lane 2 goes below lane 1 (448 < 756), and the marker lane 3 too (696 < 756).
  auto columns = LaneLayout::balanceColumns(lanes, widgets, 992);
  EXPECT_EQ(columns.lanes, (std::vector<std::vector<int>>{{0}, {1, 2, 3}}));
  // A tie goes to the leftmost column.
  std::vector<DashboardLaneRenderable> empty{{0, {}}, {1, {}}, {2, {}}};
  EXPECT_EQ(LaneLayout::balanceColumns(empty, {}, 992).lanes, (std::vector<std::vector<int>>{{0, 2}, {1}}));
  // Seven lanes at 2,500 px: the sixth and seventh go to the smallest running totals.
  std::vector<KestrunWidgetSpecV2> seven;
  const char* views[] = {"basicCalendar", "statCard", "chart", "table", "clockGraph", "note", "note"};
  for (int i = 0; i < 7; ++i) seven.push_back(laneWidget("w" + std::to_string(i), i, 0, 0, 4, views[i]));
  columns = LaneLayout::balanceColumns(LanesFromWidgets::buildLanes(seven, {}, {}), seven, 2500);
  EXPECT_EQ(columns.lanes, (std::vector<std::vector<int>>{{0}, {1, 5}, {2}, {3}, {4, 6}}));
}

// "id:x,y,z,w" of each update in order, with "+lane N" first when a lane is added.
std::vector<std::string> planOf(const LaneMovePlan& plan) {
  std::vector<std::string> out;
  if (plan.addLaneAt) out.push_back("+lane " + std::to_string(*plan.addLaneAt));
  for (const auto& w : plan.updates) {
    const auto& l = w.layout();
    out.push_back(w.id() + ":" + std::to_string(l.x) + "," + std::to_string(l.y) + "," + std::to_string(l.z) + "," +
                  std::to_string(l.width));
  }
  return out;
}

using Plan = std::vector<std::string>;

LaneMoves movesOf(const std::vector<KestrunWidgetSpecV2>& widgets, const std::string& id) {
  const auto* w = findLaneWidget(widgets, id);
  return LaneMoves(*w, laneWidgetSizeOfWidth(w->layout().width), widgets, static_cast<int>(w->layout().x),
                   static_cast<int>(w->layout().y));
}

TEST(DashboardLanesMoves, UpAndDownWithinAndAcrossSectionsAndLanes) {
  // One lane: the first place cannot move up.
  const std::vector<KestrunWidgetSpecV2> oneLane{laneWidget("a", 0, 0, 0), laneWidget("b", 0, 0, 1)};
  EXPECT_FALSE(movesOf(oneLane, "a").canMoveUp());
  EXPECT_TRUE(movesOf(oneLane, "a").moveUp().empty());
  EXPECT_FALSE(movesOf(oneLane, "b").canMoveDown());

  // Lanes 0, 1, 2: the first place of lane 0 goes to the end of lane 2's last section (cyclic).
  const std::vector<KestrunWidgetSpecV2> three{laneWidget("a", 0, 0, 0), laneWidget("b", 0, 0, 1),
                                               laneWidget("c", 1, 0, 0), laneWidget("d", 2, 0, 0),
                                               laneWidget("e", 2, 1, 0)};
  EXPECT_EQ(planOf(movesOf(three, "a").moveUp()), (Plan{"b:0,0,0,4", "a:2,1,1,4"}));
  // The last place of lane 2 goes to the top of lane 0's first section (cyclic), shifting it.
  EXPECT_EQ(planOf(movesOf(three, "e").moveDown()), (Plan{"a:0,0,1,4", "b:0,0,2,4", "e:0,0,0,4"}));

  // Orders 0, 1, 2 with a later section: swaps inside, then the top of section y + 1.
  const std::vector<KestrunWidgetSpecV2> sections{laneWidget("a", 0, 0, 0), laneWidget("b", 0, 0, 1),
                                                  laneWidget("c", 0, 0, 2), laneWidget("d", 0, 1, 0)};
  EXPECT_EQ(planOf(movesOf(sections, "a").moveDown()), (Plan{"a:0,0,1,4", "b:0,0,0,4"}));
  EXPECT_EQ(planOf(movesOf(sections, "c").moveDown()), (Plan{"d:0,1,1,4", "c:0,1,0,4"}));
  EXPECT_EQ(planOf(movesOf(sections, "d").moveUp()), (Plan{"d:0,0,3,4"}));

  // Sections 0 and 2: down from the end of 0 and up from the top of 2 both land in section 1.
  const std::vector<KestrunWidgetSpecV2> gap{laneWidget("a", 0, 0, 0), laneWidget("b", 0, 2, 0)};
  EXPECT_EQ(planOf(movesOf(gap, "a").moveDown()), (Plan{"a:0,1,0,4"}));
  EXPECT_EQ(planOf(movesOf(gap, "b").moveUp()), (Plan{"b:0,1,0,4"}));

  // Orders 2 and 5: nothing above order 2 in its section, so up does nothing although sections exist.
  const std::vector<KestrunWidgetSpecV2> sparse{laneWidget("x", 0, 0, 0), laneWidget("a", 0, 1, 2),
                                                laneWidget("b", 0, 1, 5)};
  EXPECT_TRUE(movesOf(sparse, "a").moveUp().empty());
  EXPECT_EQ(planOf(movesOf(sparse, "b").moveUp()), (Plan{"b:0,1,2,4", "a:0,1,5,4"}));
}

TEST(DashboardLanesMoves, LeftAndRight) {
  // One lane: a lane is added at -1 and the orders left behind are renumbered from 0.
  const std::vector<KestrunWidgetSpecV2> oneLane{laneWidget("a", 0, 0, 0), laneWidget("b", 0, 0, 1),
                                                 laneWidget("c", 0, 0, 2)};
  EXPECT_EQ(planOf(movesOf(oneLane, "a").moveLeft()), (Plan{"+lane -1", "b:0,0,0,4", "c:0,0,1,4", "a:-1,0,0,4"}));
  EXPECT_EQ(planOf(movesOf(oneLane, "c").moveRight()), (Plan{"+lane 1", "c:1,0,0,4"}));

  // Lanes 0 and 1; lane 0 has nothing in section 3: both directions do nothing.
  const std::vector<KestrunWidgetSpecV2> noSection{laneWidget("a", 0, 0, 0), laneWidget("b", 1, 3, 0)};
  EXPECT_TRUE(movesOf(noSection, "b").moveRight().empty());
  EXPECT_TRUE(movesOf(noSection, "b").moveLeft().empty());

  struct Case {
    const char* name;
    std::vector<KestrunWidgetSpecV2> widgets;
    std::string moving;
    Plan expected;
  };
  const Case cases[] = {
      {"full z 3 to a section ending at 1 lands at 2",
       {laneWidget("m", 0, 0, 3), laneWidget("p", 1, 0, 0), laneWidget("q", 1, 0, 1)},
       "m",
       {"m:1,0,2,4"}},
      {"full z 1 to a section ending at 5 keeps 1 and shifts the rest",
       {laneWidget("o", 0, 0, 0), laneWidget("m", 0, 0, 1), laneWidget("p", 1, 0, 0), laneWidget("q", 1, 0, 5)},
       "m",
       {"q:1,0,6,4", "m:1,0,1,4"}},
      {"right half of a pair lands beside a lone half",
       {laneWidget("l", 0, 0, 0, 2), laneWidget("m", 0, 0, 1, 2), laneWidget("p", 1, 0, 0, 2)},
       "m",
       {"m:1,0,1,2"}},
      {"a lone half goes below a row of two halves",
       {laneWidget("m", 0, 0, 0, 2), laneWidget("p", 1, 0, 0, 2), laneWidget("q", 1, 0, 1, 2), laneWidget("r", 1, 0, 2)},
       "m",
       {"r:1,0,3,4", "m:1,0,2,2"}},
  };
  for (const auto& c : cases) EXPECT_EQ(planOf(movesOf(c.widgets, c.moving).moveRight()), c.expected) << c.name;

  // Phone-sized screens have no sideways moves; the width toggle writes 2 for a wide widget, else 4.
  EXPECT_EQ(planOf(LaneMoves(laneWidget("w", 0, 0, 0, 3), LaneWidgetSize::full, {}, 0, 0).toggleWidth()),
            (Plan{"w:0,0,0,2"}));
  EXPECT_EQ(planOf(LaneMoves(laneWidget("w", 0, 0, 0, 2), LaneWidgetSize::half, {}, 0, 0).toggleWidth()),
            (Plan{"w:0,0,0,4"}));
}

}  // namespace
}  // namespace kestrun
