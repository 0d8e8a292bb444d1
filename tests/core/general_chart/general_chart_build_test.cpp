// The general chart's build from raw query rows: empty states, overlays by series count, bars and lines on
// common week slots, limit lines and their axis, right-axis overlays, and the context-menu rows at a cursor.
#include "core/graph/plot/general_chart_build.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/graph/plot/chart_correlation_display.h"
#include "core/kernel/date_time.h"

namespace kestrun {
namespace {

Json rowOn(const DateTime& day, const std::string& metric, double value) {
  Json row = Json::object();
  row["date"] = day.toIso8601String();
  row[metric] = value;
  return row;
}

KestrunVariableWithData daily(const std::string& metric, GraphType type, const std::vector<double>& values,
                              int step = 1) {
  KestrunVariableWithData s;
  s.variable.key = metric;
  s.variable.metric = metric;
  s.variable.name = metric;
  s.variable.type = type;
  s.variable.calculationType = CalculationType::sum;
  s.variable.color = 0xFF2563EBu;
  for (size_t i = 0; i < values.size(); ++i)
    s.data.push_back(rowOn(DateTime::local(2024, 3, 4 + static_cast<int>(i) * step), metric, values[i]));
  return s;
}

GraphConfiguration chartOn(XAxisType axis) {
  GraphConfiguration c;
  c.id = "chart";
  c.xAxisType = axis;
  return c;
}

struct Built {
  std::vector<KestrunVariableWithData> processed;
  GeneralChartBuild build;
};

Built buildOf(const GraphConfiguration& config, const std::vector<KestrunVariableWithData>& series) {
  static const StaticChartThemeColors colors(Brightness::light);
  Built b;
  b.processed = processChartSeries(config, series);
  b.build = buildGeneralChart({config, series, std::nullopt, std::nullopt, colors}, b.processed);
  return b;
}

size_t overlayCount(const GeneralChartBuild& b) { return b.lines.lines.size() - b.lines.meta.size(); }

TEST(GeneralChartBuild, EmptyStatesName) {
  const auto config = chartOn(XAxisType::date);
  EXPECT_EQ(buildOf(config, {}).build.emptyText, std::string(kChartNoSeriesText));
  KestrunVariableWithData noRows = daily("training.distance", GraphType::line, {});
  EXPECT_EQ(buildOf(config, {noRows, noRows}).build.emptyText, std::string(kChartNothingPlottedText));
  EXPECT_FALSE(buildOf(config, {daily("training.distance", GraphType::line, {4})}).build.emptyText);
}

TEST(GeneralChartBuild, AverageLinesOnlyInChartsOfOneOrTwoSeries) {
  const auto config = chartOn(XAxisType::date);
  auto series = [](const char* metric) {
    auto s = daily(metric, GraphType::line, {3, 5, 4, 6});
    s.variable.showAverage = true;
    return s;
  };
  const auto one = buildOf(config, {series("a.x")}).build;
  EXPECT_EQ(overlayCount(one), 1u);
  ASSERT_TRUE(one.lines.lines.back().dash);
  EXPECT_EQ(one.lines.lines.back().points.front().y, 4.5);
  EXPECT_EQ(overlayCount(buildOf(config, {series("a.x"), series("b.x")}).build), 2u);
  EXPECT_EQ(overlayCount(buildOf(config, {series("a.x"), series("b.x"), series("c.x")}).build), 0u);
}

TEST(GeneralChartBuild, RightAxisOverlaysCountTowardTheirOwnAxis) {
  auto left = daily("training.duration", GraphType::line, {0, 4, 10, 7, 2});
  left.variable.showAverage = false;
  auto right = daily("health.weight", GraphType::line, {120, 150, 170, 135, 160});
  right.variable.yAxisSide = YAxisSide::right;
  right.variable.showAverage = true;
  right.variable.showLinearTrend = true;
  const auto b = buildOf(chartOn(XAxisType::date), {left, right}).build;
  ASSERT_EQ(overlayCount(b), 2u);
  for (size_t i = b.lines.meta.size(); i < b.lines.lines.size(); ++i) EXPECT_TRUE(b.lines.lines[i].overlayOnSecondaryAxis);
  EXPECT_EQ(b.axis.minY, 0);
  EXPECT_EQ(b.axis.maxY, 12);
  EXPECT_TRUE(b.axis.hasSecondaryAxis);
  EXPECT_GE(*b.axis.secondaryMaxY, 170);
  EXPECT_EQ(b.primaryMetric, "training.duration");
  EXPECT_EQ(b.secondaryMetric, "health.weight");
}

TEST(GeneralChartBuild, WeeklyBarsAndALineShareSlotsWithPlaceholders) {
  // Bars in weeks 1, 2 and 4; a daily line in weeks 1 to 4: four slots, an empty bar slot for week 3.
  auto bars = daily("training.distance", GraphType::bar, {12, 15, 0, 20}, 7);
  bars.data.erase(bars.data.begin() + 2);
  auto line = daily("health.resting_hr", GraphType::line, {50, 52, 49, 51}, 7);
  const auto b = buildOf(chartOn(XAxisType::week), {bars, line}).build;
  ASSERT_TRUE(b.barsReindexed);
  ASSERT_EQ(b.reindexedXValues.size(), 4u);
  EXPECT_EQ(b.reindexedXValues[0], static_cast<double>(DateTime::local(2024, 3, 4).millisecondsSinceEpoch()));
  EXPECT_EQ(b.hoverXValues, (std::vector<double>{0, 1, 2, 3}));
  EXPECT_EQ(b.axis.minX, -0.5);
  EXPECT_EQ(b.axis.maxX, 3.5);
  EXPECT_EQ(b.axis.xTicks, (std::vector<double>{0, 1, 2, 3}));
  ASSERT_EQ(b.bars.barGroups.size(), 4u);
  EXPECT_EQ(b.bars.barGroups[2].x, 2);
  ASSERT_EQ(b.bars.barGroups[2].rods.size(), 1u);
  EXPECT_EQ(b.bars.barGroups[2].rods[0].color >> 24, 0u);  // transparent placeholder
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(b.lines.lines[0].points[i].x, static_cast<double>(i));
}

TEST(GeneralChartBuild, BarsOnRecordAndCategoryAxesStayOffSlots) {
  for (auto axis : {XAxisType::record, XAxisType::category, XAxisType::hour}) {
    const auto b = buildOf(chartOn(axis), {daily("training.distance", GraphType::bar, {3, 4})}).build;
    EXPECT_FALSE(b.barsReindexed) << toName(axis);
    EXPECT_TRUE(b.reindexedXValues.empty());
  }
}

TEST(GeneralChartBuild, LimitLinesSpanTheSeriesAndWidenItsAxis) {
  auto bars = daily("training.distance", GraphType::bar, {12, 15, 9}, 7);
  bars.variable.limits = {GraphLimit{"goal", 40, 0xFF16A34Au, LimitType::moreThan}};
  auto hr = daily("health.resting_hr", GraphType::line, {50, 52, 49}, 7);
  hr.variable.yAxisSide = YAxisSide::right;
  hr.variable.limits = {GraphLimit{"max", 60, 0xFFDC2626u, LimitType::lessThan}};
  KestrunVariableWithData stacked = daily("training.zone", GraphType::stackedBar, {1, 2, 3}, 7);
  stacked.variable.limits = {GraphLimit{"z", 1000, 0xFF000000u, LimitType::moreThan}};
  const auto b = buildOf(chartOn(XAxisType::week), {bars, hr, stacked}).build;
  ASSERT_EQ(b.limits.lines.size(), 2u);  // none for the composite series
  const auto& goal = b.limits.lines[0];
  EXPECT_EQ(goal.points.front().x, 0);
  EXPECT_EQ(goal.points.back().x, 2);
  EXPECT_EQ(goal.points.front().y, 40);
  EXPECT_EQ(goal.width, 1.5);
  EXPECT_EQ(goal.dash, (DashPattern{12, 4}));
  EXPECT_EQ(goal.color, 0xFF16A34Au);
  EXPECT_FALSE(goal.overlayOnSecondaryAxis);
  EXPECT_TRUE(b.limits.lines[1].overlayOnSecondaryAxis);
  EXPECT_GE(b.axis.maxY, 40);  // the goal above the data stays in view
  EXPECT_GE(*b.axis.secondaryMaxY, 60);
}

TEST(GeneralChartContextMenuData, TakesTheRowsAtTheCursor) {
  std::vector<KestrunVariableWithData> series(2);
  std::vector<PlottedRows> plotted(2);
  for (int i = 0; i < 5; ++i) {
    Json row = Json::object();
    row["index"] = i;
    row["a"] = i * 10;
    series[0].seriesData.push_back(row);
    plotted[0].xs.push_back(i);
  }
  Json other = Json::object();
  other["index"] = 3;
  other["b"] = 7;
  series[1].seriesData = {other};
  plotted[1].xs = {3};
  const std::vector<double> xs{0, 1, 2, 3, 4};
  const auto at = [&](std::optional<double> x, bool indexBased) {
    return buildContextMenuDataAtHighlightX(std::nullopt, x, xs, indexBased, series, plotted, XAxisType::record);
  };
  EXPECT_FALSE(at(std::nullopt, true));
  const auto third = at(2.6, true);  // index 3
  ASSERT_TRUE(third);
  EXPECT_EQ(third->xValue, 3);
  ASSERT_EQ(third->dataPoints.size(), 2u);
  EXPECT_EQ(third->dataPoints[0]["a"], 30);
  EXPECT_EQ(third->dataPoints[1]["b"], 7);
  EXPECT_EQ(at(7.2, true)->xValue, 4);
  EXPECT_EQ(at(1.0005, false)->dataPoints.size(), 1u);
  EXPECT_FALSE(at(1.5, false));
}

TEST(CorrelationDisplay, ColoursTextsFocusAndCardWidth) {
  EXPECT_EQ(correlationCoefficientText(NAN), "\u2013");
  EXPECT_EQ(correlationCoefficientText(-0.5), "\u22120.50");
  EXPECT_EQ(correlationCoefficientText(0), "0.00");
  EXPECT_EQ(correlationCoefficientText(0.734), "0.73");
  EXPECT_EQ(correlationColor(false, NAN) >> 24, 0x33u);
  EXPECT_EQ(correlationColor(false, 0), 0xFFFFFFFFu);
  EXPECT_EQ(correlationColor(false, 1), 0xFFD55B5Bu);
  EXPECT_EQ(correlationColor(true, -1), 0xFF4A90D9u);
  EXPECT_EQ(correlationColor(false, -0.5), 0xFFADCDEAu);  // half-way from white to 5B9BD5

  CorrelationDisplayData data;
  EXPECT_FALSE(data.hasValidData());
  data.selectedMetrics = {"Power"};
  EXPECT_EQ(defaultCorrelationFocus(data), "Power");
  data.allVariableNames = {"HR", "Power"};
  data.correlationMatrix.set("HR", {{"HR", 1.0}});
  EXPECT_TRUE(data.hasValidData());
  EXPECT_EQ(correlationFocusAfterUpdate("Power", data), "Power");
  data.allVariableNames = {"HR"};
  EXPECT_EQ(correlationFocusAfterUpdate("Power", data), "HR");

  EXPECT_EQ(correlationCardWidth(599), 140);
  EXPECT_TRUE(correlationCardIsCompact(599));
  EXPECT_EQ(correlationCardWidth(600), 160);
  EXPECT_EQ(correlationCardWidth(1200), 178);
}

TEST(FloatingTitle, OpacityByCursorCardHoverAndTheme) {
  EXPECT_EQ(floatingTitleOpacity(true, true, false), 0.15);
  EXPECT_EQ(floatingTitleOpacity(false, true, false), 1.0);
  EXPECT_EQ(floatingTitleOpacity(false, false, false), 0.5);
  EXPECT_EQ(floatingTitleOpacity(false, false, true), 0.92);
}

}  // namespace
}  // namespace kestrun
