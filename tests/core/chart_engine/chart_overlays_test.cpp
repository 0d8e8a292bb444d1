#include "core/graph/plot/chart_overlays.h"

#include <gtest/gtest.h>

#include "chart_engine_support.h"
#include "core/ui_rules/value_formatters.h"

namespace kestrun {
namespace {

using chart_engine_test::FakeThemeColors;
using chart_engine_test::variable;

TEST(ChartOverlays, TrendMovingAverageAndAverageInThatOrder) {
  auto v = variable("training.distance");
  v.showLinearTrend = v.showMovingAverage = v.showAverage = true;
  MetricStatistics stats;
  stats.average = Number(15.0);
  const std::vector<PlotPoint> points{{0, 10}, {1, 20}};
  const auto lines = ChartOverlays::build(0xFF000000, points, stats, v);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].points, (std::vector<PlotPoint>{{0, 10}, {1, 20}}));
  EXPECT_EQ(lines[0].dash, (DashPattern{8, 8}));
  EXPECT_EQ(lines[1].points, (std::vector<PlotPoint>{{0, 10}, {1, 15}}));
  EXPECT_EQ(lines[1].dash, (DashPattern{2, 3}));
  EXPECT_EQ(lines[2].points, (std::vector<PlotPoint>{{0, 15}, {1, 15}}));
  EXPECT_EQ(lines[2].dash, (DashPattern{5, 5}));
  for (const auto& line : lines) {
    EXPECT_EQ(line.color, 0xFF808080u);  // black half-way to white
    EXPECT_EQ(line.width, 2);
    EXPECT_FALSE(line.curved || line.dots.show);
  }
  // No statistics: no average line.
  EXPECT_EQ(ChartOverlays::build(0xFF000000, points, std::nullopt, v).size(), 2u);
  // Points that share one x have no trend.
  EXPECT_FALSE(ChartOverlays::linearTrendLine({{3, 1}, {3, 5}}, 0));
  EXPECT_FALSE(ChartOverlays::movingAverageLine({{3, 1}}, 0));
  EXPECT_FALSE(ChartOverlays::averageLine({}, 0, 1));
  for (GraphType composite : {GraphType::range, GraphType::stackedBar, GraphType::stackedArea100}) {
    v.type = composite;
    EXPECT_TRUE(ChartOverlays::build(0xFF000000, points, stats, v).empty()) << toName(composite);
  }
}

TEST(ChartOverlays, ValueLabelsFollowTheLabelMode) {
  const FakeThemeColors colors;
  auto v = variable("training.distance");
  const std::vector<PlotPoint> points{{0, 5}, {1, 3}, {2, 3}, {3, 9}, {4, 9}};
  EXPECT_EQ(extremeIndices(points), (std::set<size_t>{1, 3}));
  EXPECT_EQ(extremeIndices({{0, 4}}), (std::set<size_t>{0}));
  EXPECT_TRUE(extremeIndices({}).empty());

  // Off: plain dots of radius 2, shown as the series asks.
  auto off = chartValueLabelDotData(0xFF0000FF, colors, false, points, v);
  EXPECT_FALSE(off.show);
  EXPECT_EQ(off.plain, (ChartDot{2, 0xFF0000FF}));
  EXPECT_TRUE(off.labels.empty());

  v.valueLabelMode = GraphValueLabelMode::extremes;
  const auto extremes = chartValueLabelDotData(0xFF0000FF, colors, false, points, v);
  EXPECT_TRUE(extremes.show);
  EXPECT_EQ(extremes.plain, (ChartDot{1, 0xFF0000FF}));  // every other point, dots or not
  ASSERT_EQ(extremes.labels.size(), 2u);
  const PlotValueLabelDot* low = extremes.labelAt(1);
  ASSERT_TRUE(low);
  EXPECT_TRUE(low->highlighted && low->emphasized);
  EXPECT_EQ(low->text, attemptToFormatVariableData("training.distance", Json(3.0)));
  EXPECT_EQ(low->textColor, 0xFF111111u);
  EXPECT_EQ(low->backgroundColor, withAlpha(0xFFFFFFFF, 0.9));
  EXPECT_FALSE(extremes.labelAt(2));
  EXPECT_TRUE(chartValueLabelDotData(0, colors, false, {{0, 1}}, v).labelAt(0)->highlighted);
  EXPECT_TRUE(chartValueLabelDotData(0, colors, false, {}, v).labels.empty());

  v.valueLabelMode = GraphValueLabelMode::all;
  for (bool dots : {false, true}) {
    const auto all = chartValueLabelDotData(0xFF0000FF, colors, dots, points, v);
    ASSERT_EQ(all.labels.size(), points.size());
    for (const auto& [i, label] : all.labels) {
      EXPECT_FALSE(label.highlighted || label.emphasized);
      EXPECT_EQ(label.drawsDot(), dots);
      EXPECT_EQ(label.dotRadius(), 1.25);
    }
  }
}

TEST(ChartOverlays, ValueLabelBoxesStayInsideThePlot) {
  const PlotValueLabelDot plain{"5 km", 0, 0, 0, false, false, false};
  const PlotValueLabelDot extreme{"9 km", 0, 0, 0, true, false, true};
  EXPECT_EQ(plain.size(20, 10), (PlotValueLabelDot::Size{26, 17.25}));
  EXPECT_EQ(extreme.size(0, 10), (PlotValueLabelDot::Size{6.5, 19.25}));
  EXPECT_EQ(extreme.fontSize(), 11);
  EXPECT_EQ(plain.fontWeight(), 600);
  const ChartRect clip{0, 0, 200, 100};
  // Above the point and centred.
  EXPECT_EQ(plain.box(100, 50, 20, 10, clip), (ChartRect{87, 50 - 1.25 - 3 - 13, 26, 13}));
  // At the top edge it goes below the point; at the right edge it ends at the plot's edge.
  EXPECT_EQ(plain.box(100, 2, 20, 10, clip).top, 2 + 1.25 + 3);
  EXPECT_EQ(plain.box(199, 50, 20, 10, clip).right(), 200);
  // Without bounds it stays above and centred.
  EXPECT_EQ(plain.box(199, 2, 20, 10, std::nullopt).left, 186);
}

}  // namespace
}  // namespace kestrun
