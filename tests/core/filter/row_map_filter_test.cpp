#include "core/data/filter/row_map_filter.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/data/filter/row_date_time.h"

namespace kestrun {
namespace {

using C = QuerableItemFilterComparison;

KestrunFilter filter(const std::string& key, C c, std::vector<Json> values) {
  return KestrunFilter(key, c, std::move(values), "f");
}

std::vector<std::string> ids(const std::vector<Json>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r["id"].get<std::string>());
  return out;
}

TEST(ApplyFiltersToMaps, EmptyFiltersAndValuelessFiltersKeepEverything) {
  const std::vector<Json> rows = {Json{{"id", "a"}}, Json{{"id", "b"}}};
  EXPECT_EQ(applyFiltersToMaps(rows, {}), rows);
  EXPECT_EQ(applyFiltersToMaps(rows, {filter("training.distance", C::equal, {})}), rows);
  EXPECT_EQ(applyFiltersToMaps(rows, {filter("integration", C::equal, {})}), rows);
}

TEST(ApplyFiltersToMaps, KeyResolution) {
  const Json row = Json::parse(
      R"({"id":"r","training.distance":1,"garmin.training.distance":2,"training.hr_average":150,"plain":7})");
  struct Case {
    const char* key;
    double value;  // the value the key must resolve to
  };
  for (const Case& c : {Case{"training.distance", 2}, Case{"distance", 1}, Case{"garmin.training.distance", 2},
                        Case{"hr_average", 150}, Case{"plain", 7}}) {
    EXPECT_EQ(applyFiltersToMaps({row}, {filter(c.key, C::equal, {std::to_string(c.value)})}).size(), 1u) << c.key;
  }
  // A row without the key fails every comparison, notEqual included.
  EXPECT_TRUE(applyFiltersToMaps({row}, {filter("training.power", C::notEqual, {"1"})}).empty());
}

TEST(ApplyFiltersToMaps, IntegrationFilters) {
  const std::vector<Json> rows = {
      Json::parse(R"({"id":"g","integration":"garmin"})"),
      Json::parse(R"({"id":"p","integration":"polar","garmin.training.distance":5})"),
      Json::parse(R"({"id":"o","integration":"oura"})"),
  };
  EXPECT_EQ(ids(applyFiltersToMaps(rows, {filter("training.integration", C::notEqual, {"garmin"})})),
            (std::vector<std::string>{"g", "p"}));
  EXPECT_TRUE(applyFiltersToMaps(rows, {filter("integration", C::equal, {"Garmin"})}).empty());
}

TEST(ApplyFiltersToMaps, ComparisonsByKind) {
  struct Case {
    const char* name;
    Json rowValue;
    C comparison;
    const char* filterValue;
    bool matches;
  };
  const DateTime march5Evening = DateTime::local(2024, 3, 5, 23, 30);
  const std::vector<Case> cases = {
      {"number equal int", 12, C::equal, "12", true},
      {"number equal real", 12.0, C::equal, "12", true},
      {"number vs text", 12, C::equal, "abc", false},
      {"number less", 5, C::lessThan, "5.5", true},
      {"text case-insensitive", "Running", C::equal, "running", true},
      {"text ordering lower-cased", "b", C::moreThan, "A", true},
      {"text notEqual", "Running", C::notEqual, "cycling", true},
      {"date same day", rowDateTime(march5Evening), C::lessThanOrEqual, "5.3.2024", true},
      {"date zero-padded hyphens", rowDateTime(march5Evening), C::equal, "05-03-2024", true},
      {"date after", rowDateTime(DateTime::local(2024, 3, 6)), C::lessThanOrEqual, "5.3.2024", false},
      {"date rollover", rowDateTime(DateTime::local(2024, 3, 2)), C::equal, "31.02.2024", true},
  };
  for (const auto& c : cases) {
    Json row = {{"id", "x"}, {"training.value", c.rowValue}};
    EXPECT_EQ(applyFiltersToMaps({row}, {filter("training.value", c.comparison, {c.filterValue})}).size() == 1,
              c.matches)
        << c.name;
  }
}

TEST(ApplyFiltersToMaps, TagsMatchByNameOrTagObjects) {
  const Json row = Json::parse(
      R"({"id":"x","training.tags":["race"],"_tagObjects":[{"id":"t-1","abstractTagId":"Kind-9"}]})");
  for (C c : {C::equal, C::lessThan, C::notEqual})
    EXPECT_EQ(applyFiltersToMaps({row}, {filter("tags", c, {"Race"})}).size(), 1u);
  EXPECT_EQ(applyFiltersToMaps({row}, {filter("training.tags", C::equal, {"kind-9"})}).size(), 1u);
  EXPECT_TRUE(applyFiltersToMaps({row}, {filter("training.tags", C::equal, {"long"})}).empty());
  const Json untaggedKey = Json::parse(R"({"id":"y","tags":["Hill"]})");
  EXPECT_EQ(applyFiltersToMaps({untaggedKey}, {filter("garmin.training.tags", C::equal, {"hill"})}).size(), 1u);
}

TEST(ApplyFiltersToMaps, FiltersCombineWithAndValuesWithOr) {
  const std::vector<Json> rows = {
      Json::parse(R"({"id":"a","training.type":"running","training.distance":5000})"),
      Json::parse(R"({"id":"b","training.type":"cycling","training.distance":20000})"),
      Json::parse(R"({"id":"c","training.type":"running","training.distance":12000})"),
  };
  EXPECT_EQ(ids(applyFiltersToMaps(rows, {filter("training.type", C::equal, {"running", "cycling"}),
                                          filter("training.distance", C::moreThan, {"10000"})})),
            (std::vector<std::string>{"b", "c"}));
}

TEST(OrderMapsBy, RowsWithoutAValueComeLastInBothDirections) {
  std::vector<Json> rows = {Json::parse(R"({"id":"none"})"), Json::parse(R"({"id":"short","training.distance":5})"),
                            Json::parse(R"({"id":"long","training.distance":20.5})"),
                            Json::parse(R"({"id":"null","training.distance":null})")};
  orderMapsBy("training.distance", OrderType::descending, rows);
  EXPECT_EQ(ids(rows)[0], "long");
  EXPECT_EQ(ids(rows)[1], "short");
  orderMapsBy("training.distance", OrderType::ascending, rows);
  EXPECT_EQ(ids(rows)[0], "short");
  EXPECT_EQ(ids(rows)[1], "long");

  std::vector<Json> texts = {Json{{"k", "b"}}, Json{{"k", "B"}}, Json{{"k", "a"}}};
  orderMapsBy("k", OrderType::ascending, texts);
  EXPECT_EQ(texts[0]["k"], "B");  // code-unit order, case-sensitive
  EXPECT_EQ(texts[2]["k"], "b");
}

}  // namespace
}  // namespace kestrun
