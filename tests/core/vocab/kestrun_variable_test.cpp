#include "core/widget_spec/kestrun_variable.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "test_support.h"

namespace kestrun {
namespace {

KestrunVariable series(std::string key, GraphType type = GraphType::line) {
  return {.key = std::move(key), .metric = "training.distance", .name = "Distance", .color = 0xFF112233, .type = type};
}

TEST(KestrunVariableTest, EmptyMapReadsTheStoredDefaults) {
  const auto v = KestrunVariable::fromMap(Json::object());
  EXPECT_EQ(v.type, GraphType::line);
  EXPECT_EQ(v.calculationType, CalculationType::sum);
  EXPECT_EQ(v.key, "");
  EXPECT_EQ(v.metric, "");
  EXPECT_EQ(v.color, 0xFF000000u);
  EXPECT_EQ(v.position, 0);
  EXPECT_FALSE(v.showAverage || v.showMin || v.showMax || v.showLabel || v.showLinearTrend || v.showMovingAverage ||
               v.overrideThemeColor);
  EXPECT_EQ(v.valueLabelMode, GraphValueLabelMode::off);
  EXPECT_TRUE(v.children.empty() && v.filters.empty() && v.limits.empty());
  EXPECT_FALSE(v.timeRange.has_value());
}

TEST(KestrunVariableTest, LegacyKeysAndLabelModeAreReadAndWrittenInTheCurrentForm) {
  const auto v = KestrunVariable::fromMap(test::json(
      R"({"variable":"sleep.sleep_score","showLabel":true,"type":"range",
          "rangeMetrics":[{"variable":"sleep.deep"},{"metric":"sleep.rem"}]})"));
  EXPECT_EQ(v.metric, "sleep.sleep_score");
  EXPECT_EQ(v.valueLabelMode, GraphValueLabelMode::all);
  ASSERT_EQ(v.children.size(), 2u);
  EXPECT_EQ(v.children[0].metric, "sleep.deep");
  const Json m = v.toMap();
  EXPECT_FALSE(m.contains("variable"));
  EXPECT_FALSE(m.contains("rangeMetrics"));
  EXPECT_EQ(m["showLabel"], true);
  EXPECT_EQ(m["valueLabelMode"], "all");
  EXPECT_EQ(m["children"].size(), 2u);
}

TEST(KestrunVariableTest, MapFormKeyOrderAndRoundTrip) {
  auto v = series("k1", GraphType::stackedArea);
  v.limits.push_back({.id = "l1", .value = 10.5, .color = 0xFFFF0000, .type = LimitType::lessThan});
  v.filters.emplace_back("training.type", QuerableItemFilterComparison::equal, std::vector<Json>{"Run"}, "f1");
  v.timeRange = KestrunTimeRange{std::nullopt, std::nullopt, KestrunTimeRangeQuickSelection::allTime};
  v.children.push_back(series("c1"));
  const Json m = v.toMap();
  std::vector<std::string> keys;
  for (const auto& [k, _] : m.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"key", "metric", "name", "color", "position", "type", "calculationType",
                                            "showAverage", "stackedColumn", "showLabel", "showMin", "showMax",
                                            "valueLabelMode", "showMovingAverage", "limits", "showLinearTrend",
                                            "yAxisSide", "xAxisSide", "children", "filters", "timeRange",
                                            "overrideThemeColor"}));
  EXPECT_EQ(m["color"], 4279312947);
  const auto back = KestrunVariable::fromMap(Json::parse(v.toJson()));
  EXPECT_EQ(back, v);  // filter values were already text, so nothing is lost
  EXPECT_EQ(back.hash(), v.hash());
}

TEST(KestrunVariableTest, WrongKindsFailTheRead) {
  for (const char* bad : {R"({"showAverage":"yes"})", R"({"position":1.5})", R"({"color":"red"})", R"({"key":3})",
                          R"({"children":[1]})", R"({"filters":{}})", R"({"timeRange":"2024"})",
                          R"({"limits":[{"value":"x"}]})", R"({"filters":[{"comparison":"=="}]})"}) {
    EXPECT_ANY_THROW(KestrunVariable::fromMap(test::json(bad))) << bad;
  }
}

TEST(KestrunVariableTest, EqualityAndHashCoverTheWholeTree) {
  auto make = [](ArgbColor greatGrandchildColor, size_t grandchildChildren) {
    auto root = series("root", GraphType::stackedBar);
    auto child = series("child", GraphType::stackedBar);
    auto grandchild = series("grandchild", GraphType::stackedBar);
    for (size_t i = 0; i < grandchildChildren; ++i) {
      auto g = series("ggc" + std::to_string(i));
      g.color = greatGrandchildColor;
      grandchild.children.push_back(g);
    }
    child.children.push_back(grandchild);
    root.children.push_back(child);
    return root;
  };
  const auto base = make(0xFF000001, 1);
  EXPECT_EQ(base, make(0xFF000001, 1));
  EXPECT_EQ(base.hash(), make(0xFF000001, 1).hash());
  // A difference at any depth makes the series differ, so equal series always hash alike.
  EXPECT_NE(base, make(0xFF000002, 1));
  EXPECT_NE(base, make(0xFF000001, 2));
  std::unordered_set<KestrunVariable> set{base, make(0xFF000001, 1), make(0xFF000002, 1)};
  EXPECT_EQ(set.size(), 2u);
}

TEST(KestrunVariableTest, CloningQueryingAndFlattening) {
  auto parent = series("p", GraphType::range);
  for (int i = 0; i < 3; ++i) {
    auto c = series("c" + std::to_string(i));
    c.position = 10 + i;
    c.color = 0xFF000000 + i;
    parent.children.push_back(c);
  }
  int counter = 0;
  const auto clone = cloneKestrunVariableWithFreshKeys(parent, [&] { return "new" + std::to_string(counter++); }, 7,
                                                       0xFFABCDEF);
  EXPECT_EQ(clone.key, "new0");
  EXPECT_EQ(clone.position, 7);
  EXPECT_EQ(clone.color, 0xFFABCDEFu);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(clone.children[i].position, i);
    EXPECT_EQ(clone.children[i].key, "new" + std::to_string(i + 1));
    EXPECT_EQ(clone.children[i].color, 0xFF000000u + i);
  }
  EXPECT_EQ(parent.queryVariables().size(), 3u);
  EXPECT_EQ(series("x").queryVariables(), std::vector<KestrunVariable>{series("x")});

  auto tree = series("a");
  auto b = series("b");
  b.children.push_back(series("b1"));
  tree.children = {b, series("c")};
  std::vector<std::string> order;
  for (const auto& v : tree.flattenTree()) order.push_back(v.key);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "b1", "c"}));
}

TEST(KestrunVariableTest, ValueKeys) {
  auto v = series("");
  v.calculationType = CalculationType::average;
  EXPECT_EQ(kestrunVariableSeriesValueKey(v, true), "training.distance.average");
  EXPECT_EQ(kestrunVariableRawValueKey(v), "training.distance");
  EXPECT_EQ(kestrunVariableCumulativeRawValueKey(v), "training.distance.cumulative");
  v.key = "my-key";
  EXPECT_EQ(kestrunVariableSeriesValueKey(v, true), "my-key");
  EXPECT_EQ(kestrunVariableSeriesValueKey(v, false), "training.distance.average");
  EXPECT_EQ(kestrunVariableCumulativeRawValueKey(v, true), "my-key.cumulative");
}

TEST(KestrunVariableTest, CopyWithKeepsWhatIsNotGiven) {
  auto v = series("k");
  v.showMin = false;
  v.timeRange = KestrunTimeRange{std::nullopt, std::nullopt, KestrunTimeRangeQuickSelection::allTime};
  const auto c = v.copyWith({.name = "Other", .position = 3});
  EXPECT_EQ(c.name, "Other");
  EXPECT_EQ(c.position, 3);
  EXPECT_EQ(c.metric, v.metric);
  EXPECT_FALSE(c.showMin);
  EXPECT_EQ(c.timeRange, v.timeRange);
}

TEST(KestrunVariableWithDataTest, RowsCompareByKeysNotOrder) {
  KestrunVariableWithData a{series("k"), {test::json(R"({"a":1,"b":2})")}, {}, std::nullopt, std::nullopt, 1};
  KestrunVariableWithData b = a;
  b.data = {test::json(R"({"b":2,"a":1})")};
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  b.data = {test::json(R"({"b":2,"a":1,"c":3})")};
  EXPECT_NE(a, b);
  const Json m = a.toMap();
  EXPECT_TRUE(m["statistics"].is_null());
  EXPECT_TRUE(m["childMetricStatistics"].is_null());
  EXPECT_EQ(m["dataPointCount"], 1);
}

}  // namespace
}  // namespace kestrun
