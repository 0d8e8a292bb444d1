#include "core/graph/graph_configuration.h"

#include <gtest/gtest.h>

#include "chart_model_support.h"
#include "core/kernel/errors.h"

namespace kestrun {
namespace {

using chart_model_test::json;

TEST(GraphConfiguration, EmptyMapReadsAsTheDefaults) {
  const auto c = GraphConfiguration::fromMap(Json::object());
  EXPECT_EQ(c.id, "");
  EXPECT_EQ(c.baseGraphType, BaseGraphType::basic);
  EXPECT_EQ(c.coordinatesType, CoordinatesType::box);
  EXPECT_TRUE(c.metrics.empty());
  EXPECT_EQ(c.xAxisType, XAxisType::date);
  EXPECT_FALSE(c.xAxis);
  EXPECT_FALSE(c.stackedColumn);
  EXPECT_TRUE(c.startYAxisFromZero);
  EXPECT_EQ(c.position, 0);
  EXPECT_TRUE(c.showLegend);
  EXPECT_EQ(c.legendStyle, GraphLegendStyle::classic);
  EXPECT_TRUE(c.showYLabels);
  EXPECT_TRUE(c.showXLabels);
  EXPECT_TRUE(c.filters.empty());
  EXPECT_FALSE(c.timeRange);
  EXPECT_FALSE(c.periodOverPeriodComparison || c.fillBetweenPeriodOverPeriod || c.showCorrelations || c.showTags ||
               c.showMissingPoints);
  EXPECT_EQ(c.correlationMode, CorrelationMode::none);
  EXPECT_TRUE(c.differenceSeriesKeys.empty());
  EXPECT_TRUE(c.selectedCorrelationMetrics.empty());
  EXPECT_EQ(c, GraphConfiguration{});
  // Nulls read as missing keys.
  EXPECT_EQ(GraphConfiguration::fromMap(json(R"({"id": null, "position": null, "metrics": null, "timeRange": null})")),
            GraphConfiguration{});
}

TEST(GraphConfiguration, EnumNamesAreReadTolerantly) {
  struct Case {
    const char* stored;
    XAxisType expected;
  };
  for (const auto& c : {Case{"\"month\"", XAxisType::month}, Case{"\"XAxisType.month\"", XAxisType::month},
                        Case{"\"Other.week\"", XAxisType::week}, Case{"\"months\"", XAxisType::date},
                        Case{"3", XAxisType::date}, Case{"\"\"", XAxisType::date}}) {
    Json map = Json::object();
    map["xAxisType"] = Json::parse(c.stored);
    EXPECT_EQ(GraphConfiguration::fromMap(map).xAxisType, c.expected) << c.stored;
  }
  const auto c = GraphConfiguration::fromMap(
      json(R"({"coordinatesType": "CoordinatesType.polar", "legendStyle": "cards", "correlationMode": "heatmap",
               "baseGraphType": "stackedArea100"})"));
  EXPECT_EQ(c.coordinatesType, CoordinatesType::polar);
  EXPECT_EQ(c.legendStyle, GraphLegendStyle::cards);
  EXPECT_EQ(c.correlationMode, CorrelationMode::heatmap);
  EXPECT_EQ(c.baseGraphType, BaseGraphType::stackedArea100);
}

TEST(GraphConfiguration, LegacyKeysStandInForMissingOnes) {
  const Json a = json(R"({"metric": "training.distance", "key": "a"})");
  const Json b = json(R"({"metric": "sleep.score", "key": "b"})");
  const Json range = json(R"({"start": 1709251200000, "end": 1709424000000, "type": "custom"})");
  const Json otherRange = json(R"({"start": 1704067200000, "end": 1704153600000, "type": "custom"})");

  Json legacy = Json::object();
  legacy["variables"] = Json::array({a});
  legacy["datetimerange"] = range;
  Json current = Json::object();
  current["metrics"] = Json::array({a});
  current["timeRange"] = range;
  EXPECT_EQ(GraphConfiguration::fromMap(legacy), GraphConfiguration::fromMap(current));
  ASSERT_EQ(GraphConfiguration::fromMap(legacy).metrics.size(), 1u);
  EXPECT_EQ(GraphConfiguration::fromMap(legacy).metrics[0].metric, "training.distance");

  Json both = current;
  both["variables"] = Json::array({b, b});
  both["datetimerange"] = otherRange;
  EXPECT_EQ(GraphConfiguration::fromMap(both), GraphConfiguration::fromMap(current));
  // A null current key gives way to the legacy one.
  both["metrics"] = nullptr;
  EXPECT_EQ(GraphConfiguration::fromMap(both).metrics.size(), 2u);
}

TEST(GraphConfiguration, WrongValueKindsAreTypeErrors) {
  const char* cases[] = {
      R"({"id": 5})",
      R"({"xAxis": 1})",
      R"({"stackedColumn": true})",
      R"({"position": 1.0})",
      R"({"position": "1"})",
      R"({"showLegend": "yes"})",
      R"({"showMissingPoints": 1})",
      R"({"metrics": {}})",
      R"({"metrics": [1]})",
      R"({"variables": "a"})",
      R"({"filters": [[]]})",
      R"({"differenceSeriesKeys": [1]})",
      R"({"selectedCorrelationMetrics": "a"})",
      R"({"timeRange": "last week"})",
      R"({"datetimerange": [1]})",
  };
  for (const char* text : cases) EXPECT_THROW(GraphConfiguration::fromMap(json(text)), TypeError) << text;
  EXPECT_THROW(GraphConfiguration::fromMap(json("[]")), TypeError);
  // A series reader's own error reaches the caller unchanged.
  try {
    GraphConfiguration::fromMap(json(R"({"metrics": [{"metric": "a", "showAverage": "no"}]})"));
    FAIL() << "no error";
  } catch (const TypeError& e) {
    EXPECT_NE(std::string(e.what()).find("showAverage"), std::string::npos) << e.what();
  }
}

GraphConfiguration richConfiguration() {
  GraphConfiguration c;
  c.id = "w-1";
  c.coordinatesType = CoordinatesType::polar;
  KestrunVariable v = chart_model_test::series("training.distance", CalculationType::average, GraphType::bar, "a");
  v.color = 0xFF4CAF50;
  c.metrics = {v, chart_model_test::series("sleep.score", CalculationType::max, GraphType::line, "b")};
  c.xAxisType = XAxisType::category;
  c.xAxis = "training.type";
  c.stackedColumn = "training.sport";
  c.startYAxisFromZero = false;
  c.position = 3;
  c.showLegend = false;
  c.legendStyle = GraphLegendStyle::compactPills;
  c.showYLabels = false;
  c.filters = {KestrunFilter("training.distance", QuerableItemFilterComparison::moreThan, {Json("5000")}, "f-1")};
  c.timeRange = chart_model_test::customRange(DateTime::local(2024, 3, 1), DateTime::local(2024, 3, 31));
  c.periodOverPeriodComparison = true;
  c.differenceSeriesKeys = {"a", "b"};
  c.showCorrelations = true;
  c.correlationMode = CorrelationMode::heatmap;
  c.selectedCorrelationMetrics = {"training.distance"};
  c.showTags = true;
  c.showMissingPoints = true;
  return c;
}

TEST(GraphConfiguration, MapFormHasTheTwentyTwoKeysAndReadsBackEqual) {
  const GraphConfiguration c = richConfiguration();
  const Json map = c.toMap();
  std::vector<std::string> keys;
  for (const auto& [k, _] : map.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "coordinatesType", "metrics", "xAxisType", "xAxis", "stackedColumn",
                                            "startYAxisFromZero", "position", "showLegend", "legendStyle",
                                            "showYLabels", "showXLabels", "filters", "timeRange",
                                            "periodOverPeriodComparison", "fillBetweenPeriodOverPeriod",
                                            "differenceSeriesKeys", "showCorrelations", "correlationMode",
                                            "selectedCorrelationMetrics", "showTags", "showMissingPoints"}));
  EXPECT_EQ(map["coordinatesType"], "polar");
  EXPECT_EQ(map["xAxisType"], "category");
  EXPECT_EQ(map["legendStyle"], "compactPills");
  EXPECT_TRUE(map["position"].is_number_integer());
  EXPECT_EQ(GraphConfiguration::fromMap(map), c);
  EXPECT_EQ(GraphConfiguration::fromMap(Json::parse(c.toJson())), c);

  const Json defaults = GraphConfiguration{}.toMap();
  EXPECT_TRUE(defaults["xAxis"].is_null());
  EXPECT_TRUE(defaults["stackedColumn"].is_null());
  EXPECT_TRUE(defaults["timeRange"].is_null());
  EXPECT_EQ(defaults["correlationMode"], "none");
}

TEST(GraphConfiguration, BaseGraphTypeIsReadButNeverWritten) {
  const auto c = GraphConfiguration::fromMap(json(R"({"id": "x", "baseGraphType": "stackedBar"})"));
  EXPECT_EQ(c.baseGraphType, BaseGraphType::stackedBar);
  const Json map = c.toMap();
  EXPECT_FALSE(map.contains("baseGraphType"));
  EXPECT_EQ(GraphConfiguration::fromMap(map).baseGraphType, BaseGraphType::basic);
  EXPECT_NE(GraphConfiguration::fromMap(map), c);
}

TEST(GraphConfiguration, CopyWithChangesOnlyWhatItIsGiven) {
  const GraphConfiguration c = richConfiguration();
  EXPECT_EQ(c.copyWith({}), c);

  GraphConfiguration::Changes noLegend;
  noLegend.showLegend = false;
  GraphConfiguration legendShown = c;
  legendShown.showLegend = true;
  GraphConfiguration expected = legendShown;
  expected.showLegend = false;
  EXPECT_EQ(legendShown.copyWith(noLegend), expected);

  GraphConfiguration::Changes all;
  all.id = "other";
  all.metrics = std::vector<KestrunVariable>{};
  all.xAxisType = XAxisType::week;
  all.xAxis = "sleep.type";
  all.position = 9;
  all.timeRange = KestrunTimeRange{std::nullopt, std::nullopt, KestrunTimeRangeQuickSelection::allTime};
  all.correlationMode = CorrelationMode::none;
  all.showMissingPoints = false;
  const GraphConfiguration changed = c.copyWith(all);
  EXPECT_EQ(changed.id, "other");
  EXPECT_TRUE(changed.metrics.empty());
  EXPECT_EQ(changed.xAxisType, XAxisType::week);
  EXPECT_EQ(changed.xAxis, "sleep.type");
  EXPECT_EQ(changed.position, 9);
  EXPECT_EQ(changed.timeRange->type, KestrunTimeRangeQuickSelection::allTime);
  EXPECT_EQ(changed.correlationMode, CorrelationMode::none);
  EXPECT_FALSE(changed.showMissingPoints);
  // What copyWith does not cover stays.
  EXPECT_EQ(changed.coordinatesType, c.coordinatesType);
  EXPECT_EQ(changed.stackedColumn, c.stackedColumn);
  EXPECT_EQ(changed.legendStyle, c.legendStyle);
  EXPECT_EQ(changed.showYLabels, c.showYLabels);
  // An absent time range keeps the old one.
  EXPECT_EQ(c.copyWith(GraphConfiguration::Changes{}).timeRange, c.timeRange);
}

TEST(GraphConfiguration, EqualRecordsHashAlike) {
  const GraphConfiguration a = richConfiguration();
  const GraphConfiguration b = richConfiguration();  // equal but distinct lists
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  EXPECT_EQ(std::hash<GraphConfiguration>()(a), b.hash());

  GraphConfiguration c = b;
  c.selectedCorrelationMetrics.push_back("sleep.score");
  EXPECT_NE(a, c);
  GraphConfiguration d = b;
  d.metrics[1].color = 0xFF000001;
  EXPECT_NE(a, d);
  EXPECT_NE(a.hash(), d.hash());
  GraphConfiguration e = b;
  e.timeRange.reset();
  EXPECT_NE(a, e);
  EXPECT_EQ(a.toString(), "GraphConfiguration(id: w-1, metrics: 2, position: 3)");
}

}  // namespace
}  // namespace kestrun
