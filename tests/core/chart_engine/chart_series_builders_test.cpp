#include "core/graph/plot/series_builders/chart_series_factory.h"

#include <gtest/gtest.h>

#include "chart_engine_support.h"
#include "core/kernel/errors.h"
#include "core/ui_rules/color_utils.h"

namespace kestrun {
namespace {

using namespace chart_engine_test;

TEST(ChartSeriesBuilders, BarsOfTwoSeriesShareOneGroupPerDate) {
  const FakeThemeColors colors;
  const auto a = variable("training.distance", GraphType::bar, "A");
  const auto b = variable("training.duration", GraphType::bar, "B");
  auto rowsOf = [&](const KestrunVariable& v, double base) {
    return std::vector<Json>{row("date", dayText(2024, 3, 6), v, base + 3), row("date", dayText(2024, 3, 4), v, base + 1),
                             row("date", dayText(2024, 3, 5), v, base + 2)};
  };
  const auto first = build(a, rowsOf(a, 10), XAxisType::date, colors);
  const auto second = build(b, rowsOf(b, 20), XAxisType::date, colors);
  ASSERT_EQ(first.bundles.size(), 1u);
  EXPECT_EQ(first.bundles[0].kind, ChartBundleKind::bar);
  const auto merged = first.bundles[0].merge(second.bundles[0]);
  ASSERT_EQ(merged.barGroups.size(), 3u);
  const double days[] = {dayMillis(2024, 3, 4), dayMillis(2024, 3, 5), dayMillis(2024, 3, 6)};
  for (size_t i = 0; i < 3; ++i) {
    const BarGroup& g = merged.barGroups[i];
    EXPECT_EQ(static_cast<double>(g.x), days[i]);
    ASSERT_EQ(g.rods.size(), 2u);
    EXPECT_EQ(g.rods[0].toY, 11.0 + static_cast<double>(i));
    EXPECT_EQ(g.rods[1].toY, 21.0 + static_cast<double>(i));
    EXPECT_EQ(g.rods[0].width, 12);
    EXPECT_EQ(g.barsSpace, 2);
  }
  EXPECT_EQ(merged.meta, (std::vector<ChartSeriesMeta>{{"training.distance.sum", false, "A"},
                                                       {"training.duration.sum", false, "B"}}));
}

TEST(ChartSeriesBuilders, BarsOffCalendarAxesCountOnlyTheBarsBuilt) {
  const FakeThemeColors colors;
  auto v = variable("training.distance", GraphType::bar);
  v.limits = {GraphLimit{"l", 2.5, 0xFFFF0000, LimitType::moreThan}};
  const auto built = build(v,
                           {row("index", 0, v, 1), row("index", 1, v, nullptr), row("index", 2, v, 3),
                            row("index", 3, v, std::numeric_limits<double>::quiet_NaN())},
                           XAxisType::record, colors);
  const auto& groups = built.bundles[0].barGroups;
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[1].x, 1);
  EXPECT_EQ(groups[1].rods[0].toY, 3);
  // A value past a limit line takes the line's colour.
  EXPECT_EQ(groups[1].rods[0].color, 0xFFFF0000u);
  EXPECT_EQ(groups[0].rods[0].color, adaptSeriesColorToBrightness(0xFF336699, Brightness::light));
}

TEST(ChartSeriesBuilders, LineAreaAndPointSettings) {
  const FakeThemeColors colors;
  const std::vector<Json> rowsTemplate{Json::object()};
  struct Case {
    GraphType type;
    double width;
    bool curved;
    double smoothness;
    bool area;
  };
  for (const auto& c : {Case{GraphType::line, 2, false, 0.35, false}, Case{GraphType::smoothLine, 2, true, 0.2, false},
                        Case{GraphType::area, 1.5, false, 0.35, true}, Case{GraphType::point, 0, false, 0.35, false}}) {
    auto v = variable("training.distance", c.type, "K");
    v.yAxisSide = YAxisSide::right;
    v.name = "Distance";
    const auto built = build(v, {row("index", 0, v, 5), row("index", 1, v, 7)}, XAxisType::record, colors);
    ASSERT_EQ(built.bundles[0].lines.size(), 1u) << toName(c.type);
    const ChartLineSeries& line = built.bundles[0].lines[0];
    EXPECT_EQ(line.width, c.width);
    EXPECT_EQ(line.curved, c.curved);
    EXPECT_EQ(line.curveSmoothness, c.smoothness);
    EXPECT_EQ(line.preventCurveOverShooting, c.curved);
    EXPECT_EQ(line.areaBelowColor.has_value(), c.area);
    EXPECT_EQ(line.points, (std::vector<PlotPoint>{{0, 5}, {1, 7}}));
    EXPECT_TRUE(line.xAscending);
    EXPECT_EQ(built.bundles[0].meta, (std::vector<ChartSeriesMeta>{{"Distance", true, "K"}}));
    // Rows read in the plotting pass or by the builder itself give the same bundle.
    EXPECT_EQ(build(v, built.rows, XAxisType::record, colors, true, false).bundles, built.bundles);
    if (c.type == GraphType::point) {
      EXPECT_EQ(line.color, kChartTransparent);
      EXPECT_EQ(line.dots.plain.radius, 4);
      EXPECT_TRUE(line.dots.show);
    }
    if (c.area) {
      EXPECT_EQ(*line.areaBelowColor, withAlpha(line.color, 0.35));
    }
  }
  EXPECT_THROW(ChartSeriesFactory::createBundle({variable("a", GraphType::stackedBar), rowsTemplate,
                                                 PlottedRows{{0}, true}, XAxisType::record, colors},
                                                true),
               ArgumentError);
}

TEST(ChartSeriesBuilders, SeriesColoursFollowTheThemeUnlessOverridden) {
  auto v = variable("training.distance");
  v.color = 0xFF00FF00;
  const FakeThemeColors themed(Brightness::dark, "training.distance", 0xFF123456);
  EXPECT_EQ(resolveSeriesColor(v, themed), 0xFF123456u);
  EXPECT_EQ(resolveSeriesColor(v, FakeThemeColors(Brightness::dark)),
            adaptSeriesColorToBrightness(0xFF00FF00, Brightness::dark));
  v.overrideThemeColor = true;
  EXPECT_EQ(resolveSeriesColor(v, themed), adaptSeriesColorToBrightness(0xFF00FF00, Brightness::dark));
  v.overrideThemeColor = false;
  EXPECT_EQ(resolveSeriesColor(v, FakeThemeColors(Brightness::light, "", 0, true)), kChartStandardBlue);
}

KestrunVariable stackedOf(GraphType type, int childCount) {
  auto parent = variable("", type, "S");
  for (int k = 0; k < childCount; ++k) {
    auto child = variable("m" + std::to_string(k), GraphType::line, "c" + std::to_string(k));
    child.position = childCount - k;  // sorted by position: the last child comes first
    child.color = 0xFF000000u | (0x300000u * static_cast<Argb>(k + 1));
    parent.children.push_back(child);
  }
  return parent;
}

TEST(ChartSeriesBuilders, FullStacksShowShares) {
  const FakeThemeColors colors;
  const auto stacked = stackedOf(GraphType::stackedBar100, 2);
  Json r1 = Json::object(), r2 = Json::object();
  r1["date"] = dayText(2024, 3, 4);
  r1["c1"] = 1;  // position 1: first
  r1["c0"] = 3;
  r2["date"] = dayText(2024, 3, 5);
  r2["c1"] = 0;
  r2["c0"] = 0;
  const auto built = build(stacked, {r1, r2}, XAxisType::date, colors);
  const auto& groups = built.bundles[0].barGroups;
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].x, static_cast<int64_t>(dayMillis(2024, 3, 4)));
  const BarRod& rod = groups[0].rods[0];
  EXPECT_EQ(rod.color, kChartTransparent);
  EXPECT_EQ(rod.width, 10);
  ASSERT_EQ(rod.stackItems.size(), 2u);
  EXPECT_DOUBLE_EQ(rod.stackItems[0].toY, 25);
  EXPECT_DOUBLE_EQ(rod.stackItems[1].fromY, 25);
  EXPECT_DOUBLE_EQ(rod.stackItems[1].toY, 100);
  EXPECT_EQ(rod.stackItems[0].color, adaptSeriesColorToBrightness(stacked.children[1].color, Brightness::light));
  EXPECT_EQ(groups[1].rods[0].toY, 0);
  EXPECT_EQ(built.bundles[0].meta[0], (ChartSeriesMeta{"m1", false, "c1"}));
}

TEST(ChartSeriesBuilders, StackedAreasFillBetweenNeighbours) {
  const FakeThemeColors colors;
  const auto stacked = stackedOf(GraphType::stackedArea, 3);
  Json r = Json::object();
  r["index"] = 0;
  r["c0"] = 1;
  r["c1"] = 2;
  r["c2"] = 3;
  const auto built = build(stacked, {r}, XAxisType::record, colors);
  const auto& bundle = built.bundles[0];
  EXPECT_EQ(bundle.kind, ChartBundleKind::line);
  ASSERT_EQ(bundle.lines.size(), 3u);
  EXPECT_EQ(bundle.lines[0].points[0].y, 3);  // c2 first by position
  EXPECT_EQ(bundle.lines[2].points[0].y, 6);
  EXPECT_EQ(bundle.lines[0].areaBelowColor, withAlpha(bundle.lines[0].color, 0.5));
  EXPECT_FALSE(bundle.lines[1].areaBelowColor);
  ASSERT_EQ(bundle.betweenBars.size(), 2u);
  EXPECT_EQ(bundle.betweenBars[0].from, 0);
  EXPECT_EQ(bundle.betweenBars[0].to, 1);
  EXPECT_EQ(bundle.betweenBars[1].from, 1);
  EXPECT_EQ(bundle.betweenBars[1].to, 2);
  EXPECT_EQ(bundle.betweenBars[1].color, withAlpha(bundle.lines[2].color, 0.5));
}

TEST(ChartSeriesBuilders, RangesNeedTwoChildrenAndStacksOne) {
  const FakeThemeColors colors;
  Json r = Json::object();
  r["index"] = 0;
  r["c0"] = 5;
  r["c1"] = 9;
  EXPECT_TRUE(build(stackedOf(GraphType::range, 3), {r}, XAxisType::record, colors).bundles[0].isEmpty());
  EXPECT_TRUE(build(stackedOf(GraphType::stackedBar, 0), {r}, XAxisType::record, colors).bundles[0].isEmpty());
  const auto band = build(stackedOf(GraphType::range, 2), {r}, XAxisType::record, colors).bundles[0];
  ASSERT_EQ(band.lines.size(), 2u);
  // The child of the highest position first.
  EXPECT_EQ(band.lines[0].points[0].y, 5);
  EXPECT_EQ(band.lines[1].points[0].y, 9);
  EXPECT_EQ(band.meta[0].name, "m0.sum");
  ASSERT_EQ(band.betweenBars.size(), 1u);
  EXPECT_EQ(band.betweenBars[0].color,
            withAlpha(resolveSeriesColor(stackedOf(GraphType::range, 2), colors), 0.25));
}

TEST(ChartSeriesBuilders, MergingShiftsTheFillsOfTheLaterBundle) {
  ChartSeriesBundle first, second;
  first.lines.resize(2);
  second.lines.resize(2);
  second.betweenBars.push_back({0, 1, 0xFF0000FF, std::nullopt});
  const auto merged = first.merge(second);
  ASSERT_EQ(merged.betweenBars.size(), 1u);
  EXPECT_EQ(merged.betweenBars[0].from, 2);
  EXPECT_EQ(merged.betweenBars[0].to, 3);
  EXPECT_EQ(merged.lines.size(), 4u);
  EXPECT_TRUE(ChartSeriesBundle::empty().isEmpty());
}

TEST(ChartSeriesBuilders, CategoryRowsStandAtTheirPositions) {
  const FakeThemeColors colors;
  const auto mapper = graphXValueMapper(XAxisType::category);
  EXPECT_EQ(mapper(Json::object(), 4), ChartXValue(int64_t{4}));
  EXPECT_EQ(mapper(chart_engine_test::row("name", "Tue", variable("a"), 1), 0), ChartXValue(std::string("Tue")));
  // Lines on a category axis: one point per category, at its position (texts would all coerce to 0).
  const auto v = variable("training.distance");
  const auto built = build(v, {row("category", "Mon", v, 1), row("category", "Tue", v, 2), row("category", "Wed", v, 3)},
                           XAxisType::category, colors);
  EXPECT_EQ(built.bundles[0].lines[0].points, (std::vector<PlotPoint>{{0, 1}, {1, 2}, {2, 3}}));
}

}  // namespace
}  // namespace kestrun
