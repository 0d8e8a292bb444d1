#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/widget_spec/graph_limit.h"
#include "core/widget_spec/metric_statistics.h"
#include "test_support.h"

namespace kestrun {
namespace {

TEST(GraphLimitTest, ReadWriteAndEquality) {
  const auto empty = GraphLimit::fromMap(Json::object());
  EXPECT_EQ(empty, (GraphLimit{"", 0, 0xFF000000, LimitType::moreThan}));
  EXPECT_EQ(empty.toJson(), R"({"value":0.0,"color":4278190080,"type":"moreThan","id":""})");
  const auto typed = GraphLimit::fromMap(test::json(R"({"type":"LimitType.lessThan","value":5,"id":"x"})"));
  EXPECT_EQ(typed.type, LimitType::lessThan);
  EXPECT_EQ(typed.toMap()["type"], "lessThan");
  EXPECT_TRUE(typed.toMap()["value"].is_number_float());
  for (const char* bad : {R"({"value":"5"})", R"({"color":1.5})", R"({"id":7})"})
    EXPECT_THROW(GraphLimit::fromMap(test::json(bad)), TypeError) << bad;
  GraphLimit nan{"n", std::nan(""), 0, LimitType::moreThan};
  EXPECT_NE(nan, nan);
  EXPECT_EQ(typed.copyWith({.value = 9}).id, "x");
}

TEST(MetricStatisticsTest, FromRows) {
  const auto rows = test::json(R"([
      {"date":"2024-01-01","v":3},
      {"date":"2024-01-02","v":7},
      {"date":"2024-01-03","v":7},
      {"date":"2024-01-04","v":1},
      {"date":"2024-01-05","v":"text"},
      {"date":"2024-01-06"}])");
  const auto s = MetricStatistics::fromData(rows.get<std::vector<Json>>(), "v");
  EXPECT_EQ(s.average, Number(4.5));
  EXPECT_TRUE(s.max.isInteger());
  EXPECT_EQ(s.max, Number(7));
  EXPECT_EQ(s.maxDate, DateTime::local(2024, 1, 2));  // ties keep the earlier row
  EXPECT_EQ(s.min, Number(1));
  EXPECT_EQ(s.minDate, DateTime::local(2024, 1, 4));
}

TEST(MetricStatisticsTest, SourceMapsUnusableValuesAndDates) {
  std::vector<Json> perSource{test::json(R"({"v":{"garmin":10,"polar":20.5},"timestamp":1704067200000})")};
  const auto s = MetricStatistics::fromData(perSource, "v");
  EXPECT_EQ(s.average, Number(15.25));
  EXPECT_EQ(s.max, Number(20.5));
  EXPECT_EQ(s.minDate, DateTime::fromMillisecondsSinceEpoch(1704067200000));

  std::vector<Json> unusable{test::json(R"({"v":"x"})"), Json{{"v", std::nan("")}},
                             Json{{"v", std::numeric_limits<double>::infinity()}}, test::json(R"({"v":[1]})")};
  EXPECT_EQ(MetricStatistics::fromData(unusable, "v"), MetricStatistics::empty());
  EXPECT_EQ(MetricStatistics::fromData({}, "v"), MetricStatistics::empty());

  // A new extreme from an undated row leaves its date absent.
  std::vector<Json> mixed{test::json(R"({"date":"2024-01-01","v":1})"), test::json(R"({"date":"bad","v":5})")};
  const auto m = MetricStatistics::fromData(mixed, "v");
  EXPECT_EQ(m.maxDate, std::nullopt);
  EXPECT_EQ(m.toMap()["maxDate"], nullptr);
  EXPECT_EQ(m.toMap()["minDate"], "2024-01-01T00:00:00.000");
}

}  // namespace
}  // namespace kestrun
