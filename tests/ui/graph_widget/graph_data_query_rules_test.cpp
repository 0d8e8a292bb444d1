// The pure rules behind the chart widget's queries: configuration, ranges, filters, row routing, inline
// datasets and the menu a chart point offers.
#include <gtest/gtest.h>

#include "core/common_components/graph/graph_data_query_rules.h"
#include "graph_widget_support.h"

namespace kestrun {
namespace {

using namespace graph_widget_test;

TEST(GraphDataQueryRules, ConfigurationFromASpecification) {
  auto own = metric("b", "training.distance");
  own.timeRange = lastDays(90);
  auto spec = chartSpec({.id = "w1",
                         .metrics = {metric("a", "training.duration"), own, metric("a", "training.hr_avg")},
                         .queryRange = lastDays(14),
                         .queryFilters = {KestrunFilter("training.type", QuerableItemFilterComparison::equal, {"running"})},
                         .xAxisType = XAxisType::week,
                         .showTags = true});
  const GraphConfiguration c = graphConfigurationFromSpec(spec);
  EXPECT_EQ(c.id, "w1");
  EXPECT_EQ(c.xAxisType, XAxisType::week);
  EXPECT_TRUE(c.showTags);
  EXPECT_EQ(c.timeRange, lastDays(14));
  EXPECT_EQ(c.filters.size(), 1u);
  // No chart series: one default line per metric key, a repeated key keeping its place and its later metric.
  ASSERT_EQ(c.metrics.size(), 2u);
  EXPECT_EQ(c.metrics[0].key, "a");
  EXPECT_EQ(c.metrics[0].metric, "training.hr_avg");
  EXPECT_EQ(c.metrics[0].type, GraphType::line);
  EXPECT_EQ(c.metrics[0].color, 0xFF2196F3u);
  EXPECT_TRUE(c.metrics[0].showAverage);
  EXPECT_EQ(c.metrics[1].position, 1);
  EXPECT_EQ(c.metrics[1].timeRange, lastDays(90));

  // Chart series decide the series; inline fields become average metrics, the x field excluded.
  auto withSeries = chartSpec({.metrics = {metric("a", "training.duration")}, .series = {chartSeries("a", GraphType::bar)}});
  EXPECT_EQ(graphConfigurationFromSpec(withSeries).metrics.at(0).type, GraphType::bar);
  const auto inlineConfig = graphConfigurationFromSpec(inlineSpec("i", {{"day", "Day"}, {"km", ""}, {"", "blank"}}, {}, "day"));
  ASSERT_EQ(inlineConfig.metrics.size(), 1u);
  EXPECT_EQ(inlineConfig.metrics[0].metric, "km");
  EXPECT_EQ(inlineConfig.metrics[0].name, "km");
  EXPECT_EQ(inlineConfig.metrics[0].calculationType, CalculationType::average);

  KestrunWidgetSpecV2 note("n", "Note", WidgetKind::content, WidgetLayout{}, nullptr, nullptr, lastDays(7));
  EXPECT_EQ(graphConfigurationFromSpec(note), defaultGraphConfiguration("n"));
}

KestrunVariable variable(const std::string& key, std::vector<KestrunVariable> children = {}) {
  KestrunVariable v;
  v.key = key;
  v.metric = "training." + key;
  v.children = std::move(children);
  if (!v.children.empty()) v.type = GraphType::stackedBar;
  return v;
}

TEST(GraphDataQueryRules, EffectiveRangesAndFiltersWalkUpFromTheSeries) {
  const KestrunFilter parentFilter("training.type", QuerableItemFilterComparison::equal, {"running"});
  auto child = variable("child");
  auto parent = variable("parent", {child, variable("sibling")});
  parent.timeRange = lastDays(60);
  parent.filters = {parentFilter};
  parent.children[1].timeRange = lastDays(365);
  const std::vector<KestrunVariable> metrics{variable("first"), parent};
  const KestrunTimeRange graph = lastDays(30);
  const std::vector<KestrunFilter> graphFilters{};

  auto path = kestrunVariablePathByKey(metrics, "child");
  ASSERT_TRUE(path);
  ASSERT_EQ(path->size(), 2u);
  EXPECT_EQ((*path)[0].key, "parent");
  EXPECT_FALSE(kestrunVariablePathByKey(metrics, "missing"));

  EXPECT_EQ(effectiveTimeRangeForVariable(metrics, "child", graph), lastDays(60));
  EXPECT_EQ(effectiveTimeRangeForVariable(metrics, "sibling", graph), lastDays(365));
  EXPECT_EQ(effectiveTimeRangeForVariable(metrics, "first", graph), graph);
  EXPECT_EQ(effectiveTimeRangeForVariable(metrics, "missing", graph), graph);
  EXPECT_EQ(effectiveFiltersForVariable(metrics, "child", graphFilters), std::vector<KestrunFilter>{parentFilter});
  EXPECT_TRUE(effectiveFiltersForVariable(metrics, "first", graphFilters).empty());

  const auto widened = expandDateRangeForMetrics({kNow.addDays(-30), kNow}, metrics, FakeClock(kNow));
  EXPECT_EQ(widened.start, kNow.addDays(-365));
  EXPECT_EQ(widened.end, kNow);

  const auto fixed = materializeVariableTimeRange(parent, {kNow.addDays(-5), kNow}, FakeClock(kNow));
  EXPECT_EQ(fixed.timeRange->type, KestrunTimeRangeQuickSelection::custom);
  EXPECT_EQ(fixed.timeRange->start, kNow.addDays(-5));
  EXPECT_FALSE(fixed.children[0].timeRange);
  EXPECT_EQ(fixed.children[1].timeRange->start, kNow.addDays(-365));
}

TEST(GraphDataQueryRules, RowsAreRoutedAndAliasedToTheirSeries) {
  const Json row = {{"date", "2024-05-01"}, {"training.distance", 5000}, {"training.distance.cumulative", 9000},
                    {"training.duration", nullptr}};
  auto distance = variable("distance");
  distance.key = "easy";
  const Json aliased = aliasRawDataForVariable(row, distance);
  EXPECT_EQ(aliased["easy"], 5000);
  EXPECT_EQ(aliased["easy.cumulative"], 9000);
  EXPECT_EQ(aliased["training.distance"], 5000);
  auto keyless = distance;
  keyless.key = "";
  EXPECT_EQ(aliasRawDataForVariable(row, keyless), row);

  EXPECT_TRUE(rawDataContainsVariable(row, distance));
  EXPECT_FALSE(rawDataContainsVariable(row, variable("duration"))) << "a null value does not count";
  EXPECT_TRUE(rawDataContainsVariable(row, variable("mix", {variable("duration"), variable("distance")})));
}

TEST(GraphDataQueryRules, InlineDatasetRows) {
  const std::vector<InlineField> fields{{"x", "X"}, {"km", "Kilometres"}, {"words", "Words"}};
  const std::vector<Json> rows{
      {{"x", "2024-05-03T00:00:00.000"}, {"km", 5}, {"words", "five"}},
      {{"x", "not a date"}, {"km", 6}, {"words", "six"}},
      {{"x", "2024-05-01T00:00:00.000"}, {"km", 7}, {"words", "seven"}},
      {{"x", "12"}, {"km", 8}},
      {{"x", 12.7}, {"km", 9}},
      {{"x", nullptr}, {"km", 10}},
  };
  auto spec = inlineSpec("i", fields, rows, "x");
  auto config = graphConfigurationFromSpec(spec);
  const auto* data = spec.dataAs<InlineDatasetData>();

  // Date axis: unparsable x dropped, text-only series dropped, the span tracked.
  auto dated = loadInlineDatasetSeries(config, *data);
  ASSERT_EQ(dated.series.size(), 1u) << "a series whose values are all text is dropped";
  EXPECT_EQ(dated.series[0].seriesData.size(), 2u);
  EXPECT_EQ(dated.series[0].seriesData[0]["km.average"], 5);
  EXPECT_EQ(dated.series[0].seriesData[0]["variable"], "km");
  ASSERT_TRUE(dated.dateRange);
  EXPECT_EQ(dated.dateRange->start, DateTime::parse("2024-05-01T00:00:00.000"));

  // Week axis: no span.
  config.xAxisType = XAxisType::week;
  EXPECT_FALSE(loadInlineDatasetSeries(config, *data).dateRange);

  // Record axis: "12" and 12.7 both give index 12; others fail to read.
  config.xAxisType = XAxisType::record;
  auto records = loadInlineDatasetSeries(config, *data);
  ASSERT_EQ(records.series.size(), 1u);
  ASSERT_EQ(records.series[0].seriesData.size(), 2u);
  EXPECT_EQ(records.series[0].seriesData[0]["index"], 12);
  EXPECT_EQ(records.series[0].seriesData[1]["index"], 12);

  // Category axis: only a null x is skipped.
  config.xAxisType = XAxisType::category;
  EXPECT_EQ(loadInlineDatasetSeries(config, *data).series[0].seriesData.size(), 5u);
}

TEST(GraphDataQueryRules, MenuOfAChartPoint) {
  const Json perSource = {{"garmin.training.id", "abc"}, {"garmin.training.distance", 5000}};
  const Json plainSession = {{"id", "s1"}, {"training.distance", 5000}};
  const Json noSession = {{"id", ""}, {"training.distance", 5000}};
  const Json date = "2024-05-02T00:00:00.000";
  struct Case {
    std::vector<Json> rows;
    XAxisType axis;
    GraphMenuKind expected;
  };
  for (const auto& c : {Case{{perSource}, XAxisType::record, GraphMenuKind::trainingSession},
                        Case{{noSession, plainSession}, XAxisType::record, GraphMenuKind::trainingSession},
                        Case{{perSource}, XAxisType::date, GraphMenuKind::dateMenu},
                        Case{{noSession}, XAxisType::record, GraphMenuKind::none},
                        Case{{perSource}, XAxisType::week, GraphMenuKind::none}}) {
    const auto menu = resolveGraphMenuFromData(c.rows, c.axis, date);
    EXPECT_EQ(graphMenuKindText(menu.kind), graphMenuKindText(c.expected));
  }
  const auto day = resolveGraphMenuFromData({perSource}, XAxisType::date, date);
  EXPECT_EQ(day.date, DateTime::parse("2024-05-02T00:00:00.000"));
  EXPECT_EQ(resolveGraphMenuFromData({noSession, plainSession}, XAxisType::record, date).row, plainSession);
  EXPECT_EQ(resolveGraphMenuFromData({}, XAxisType::date, Json("no date")).kind, GraphMenuKind::none);
}

}  // namespace
}  // namespace kestrun
