#include "core/graph/graph_series_mapping.h"

#include <gtest/gtest.h>

#include "chart_model_support.h"

namespace kestrun {
namespace {

QueryMetric queryMetric(const std::string& key, const std::string& metric, const std::string& name = {}) {
  QueryMetric q;
  q.key = key;
  q.metric = metric;
  q.name = name;
  q.calculationType = CalculationType::average;
  q.filters = {KestrunFilter("training.type", QuerableItemFilterComparison::equal, {Json("running")}, "f")};
  q.timeRange = KestrunTimeRange{std::nullopt, std::nullopt, KestrunTimeRangeQuickSelection::pastRolling28Days};
  return q;
}

TEST(GraphSeriesMapping, SeriesTakeTheirQueryHalfByKey) {
  const QueryMetricsByKey byKey{{"a", queryMetric("a", "training.distance", "Distance")}};
  ChartSeries s;
  s.key = "a";
  s.graphType = GraphType::bar;
  s.color = 0xFF112233;
  s.yAxisSide = YAxisSide::right;
  s.position = 2;
  s.showLinearTrend = true;
  s.showMax = true;
  s.limits = {GraphLimit{}};
  s.overrideThemeColor = true;
  const KestrunVariable v = kestrunVariableFromChartSeries(byKey, s);
  EXPECT_EQ(v.key, "a");
  EXPECT_EQ(v.metric, "training.distance");
  EXPECT_EQ(v.name, "Distance");
  EXPECT_EQ(v.calculationType, CalculationType::average);
  EXPECT_EQ(v.filters, byKey.at("a").filters);
  EXPECT_EQ(v.timeRange, byKey.at("a").timeRange);
  EXPECT_EQ(v.type, GraphType::bar);
  EXPECT_EQ(v.color, 0xFF112233u);
  EXPECT_EQ(v.yAxisSide, YAxisSide::right);
  EXPECT_EQ(v.position, 2);
  EXPECT_FALSE(v.showAverage);
  EXPECT_TRUE(v.showLinearTrend);
  EXPECT_TRUE(v.showMax);
  EXPECT_EQ(v.limits.size(), 1u);
  EXPECT_TRUE(v.overrideThemeColor);
  EXPECT_EQ(v.stackedColumn, "");

  s.key = "missing";
  const KestrunVariable orphan = kestrunVariableFromChartSeries(byKey, s);
  EXPECT_EQ(orphan.metric, "");
  EXPECT_EQ(orphan.name, "");
  EXPECT_EQ(orphan.calculationType, CalculationType::sum);
  EXPECT_TRUE(orphan.filters.empty());
  EXPECT_FALSE(orphan.timeRange);
}

TEST(GraphSeriesMapping, LabelModeFollowsShowLabelOnlyWhenOff) {
  struct Case {
    GraphValueLabelMode mode;
    bool showLabel;
    GraphValueLabelMode expected;
  };
  using M = GraphValueLabelMode;
  for (const auto& c : {Case{M::off, true, M::all}, Case{M::off, false, M::off}, Case{M::extremes, true, M::extremes},
                        Case{M::extremes, false, M::extremes}, Case{M::all, false, M::all}}) {
    ChartSeries s;
    s.valueLabelMode = c.mode;
    s.showLabel = c.showLabel;
    EXPECT_EQ(kestrunVariableFromChartSeries({}, s).valueLabelMode, c.expected);
  }
}

TEST(GraphSeriesMapping, RepeatedKeysAreQueriedOnceButDrawnTwice) {
  auto first = chart_model_test::series("training.distance", CalculationType::sum, GraphType::line, "k");
  auto second = chart_model_test::series("training.duration", CalculationType::max, GraphType::bar, "k");
  second.name = "Second";
  const std::vector<KestrunVariable> variables{first, second};
  const auto queried = queryVariablesFromKestrunVariables(variables);
  ASSERT_EQ(queried.size(), 1u);
  EXPECT_EQ(queried[0], first);
  const auto metrics = queryMetricsFromKestrunVariables(variables);
  ASSERT_EQ(metrics.size(), 1u);
  EXPECT_EQ(metrics[0].metric, "training.distance");
  // An empty name is written as the metric.
  EXPECT_EQ(metrics[0].name, "training.distance");
  EXPECT_EQ(chartSeriesFromKestrunVariables(variables).size(), 2u);
}

TEST(GraphSeriesMapping, StackedSeriesQueryTheirChildrenAndReadBackAsDefaultLines) {
  auto a = chart_model_test::series("training.distance", CalculationType::sum, GraphType::bar, "A");
  a.showLinearTrend = true;
  a.showAverage = false;
  a.color = 0xFF00FF00;
  a.position = 1;
  auto b = chart_model_test::series("training.duration", CalculationType::max, GraphType::area, "B");
  b.name = "Time";
  auto stacked = chart_model_test::series("", CalculationType::sum, GraphType::stackedBar, "S");
  stacked.children = {a, b};
  stacked.filters = {KestrunFilter::empty()};

  const auto metrics = queryMetricsFromKestrunVariables({stacked});
  ASSERT_EQ(metrics.size(), 2u);
  EXPECT_EQ(metrics[0].key, "A");
  EXPECT_EQ(metrics[1].key, "B");
  EXPECT_EQ(metrics[1].name, "Time");
  EXPECT_EQ(metrics[1].calculationType, CalculationType::max);
  const auto queried = queryVariablesFromKestrunVariables({stacked});
  ASSERT_EQ(queried.size(), 2u);
  EXPECT_EQ(queried[0].key, "A");

  const auto presentation = chartSeriesFromKestrunVariables({stacked});
  ASSERT_EQ(presentation.size(), 1u);
  ASSERT_EQ(presentation[0].children.size(), 2u);
  EXPECT_EQ(presentation[0].children[0], (ChartSeriesChild{"A", 0xFF00FF00, 1, false}));

  QueryMetricsByKey byKey;
  for (const auto& m : metrics) byKey.emplace(m.key, m);
  const KestrunVariable back = kestrunVariableFromChartSeries(byKey, presentation[0]);
  EXPECT_EQ(back.type, GraphType::stackedBar);
  EXPECT_EQ(back.metric, "");
  EXPECT_EQ(back.name, "");
  EXPECT_EQ(back.calculationType, CalculationType::sum);
  EXPECT_TRUE(back.filters.empty());
  ASSERT_EQ(back.children.size(), 2u);
  const KestrunVariable& childA = back.children[0];
  EXPECT_EQ(childA.type, GraphType::line);
  EXPECT_EQ(childA.metric, "training.distance");
  EXPECT_EQ(childA.color, 0xFF00FF00u);
  EXPECT_EQ(childA.position, 1);
  EXPECT_TRUE(childA.showAverage && childA.showMin && childA.showMax);
  EXPECT_FALSE(childA.showLinearTrend || childA.showMovingAverage || childA.showLabel);
  EXPECT_EQ(childA.valueLabelMode, GraphValueLabelMode::off);
  EXPECT_EQ(childA.yAxisSide, YAxisSide::left);
  EXPECT_EQ(childA.xAxisSide, XAxisSide::bottom);
  EXPECT_TRUE(childA.limits.empty());
  EXPECT_TRUE(childA.children.empty());
  EXPECT_EQ(back.children[1].calculationType, CalculationType::max);
  EXPECT_EQ(back.children[1].name, "Time");
}

}  // namespace
}  // namespace kestrun
