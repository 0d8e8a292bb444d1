#include "core/common/data_points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "test_support.h"

namespace kestrun {
namespace {

using test::json;

TEST(DataPointsTest, RowDates) {
  EXPECT_EQ(getSuitableDateTimeFromDataPoint(json(R"({"time":1709290800000})")),
            DateTime::fromMillisecondsSinceEpoch(1709290800000));
  // A real under "time" is skipped; "date" decides.
  EXPECT_EQ(getSuitableDateTimeFromDataPoint(json(R"({"time":1.5,"date":"2024-03-01"})")), DateTime::local(2024, 3, 1));
  EXPECT_EQ(getSuitableDateTimeFromDataPoint(json(R"({"x":1,"training.start_time":"2024-03-02T07:00:00"})")),
            DateTime::local(2024, 3, 2, 7));
  EXPECT_EQ(getSuitableDateTimeFromDataPoint(json(R"({"training.start_time":"soon","sleep.date":"2024-03-03"})")),
            DateTime::local(2024, 3, 3));
  EXPECT_EQ(getSuitableDateTimeFromDataPoint(json(R"({"training.start_time":"soon"})")), std::nullopt);
  EXPECT_EQ(getSuitableDateTimeFromDataPoint(json(R"({"update":"2024-03-03"})")), std::nullopt);
  EXPECT_THROW(getSuitableDateTimeFromDataPoint(json(R"({"date":"not a date"})")), FormatError);
}

TEST(DataPointsTest, IdKeysNeverMatchLettersInsideOtherWords) {
  struct Case {
    const char* row;
    const char* key;
    std::optional<std::string> id;
  } cases[] = {
      {R"({"domainType":"training","training.device_id":7,"training.id":"s1"})", "training.id", "s1"},
      {R"({"id":5,"training.id":"s1"})", "id", "5"},
      {R"({"width":3,"sleep.provider_key":"p","sleep.validation":"ok"})", "id", std::nullopt},
      {R"({"domainType":"sleep","training.id":"t","sleep.id":"s"})", "sleep.id", "s"},
      {R"({"sleep.width":1,"sleep.id":"s9"})", "sleep.id", "s9"},
      {R"({"training.device_id":3})", "id", std::nullopt},
      {R"({"training.id":null})", "training.id", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(getIdKey(json(c.row)), c.key) << c.row;
    EXPECT_EQ(getIdFromDataPoint(json(c.row)), c.id) << c.row;
  }
}

TEST(DataPointsTest, FindValueByPartialKey) {
  const auto row = json(R"({"training.Distance":1200,"training.name":"Run","training.hr":null})");
  EXPECT_EQ(findValueFromMap(row, "distance"), Json(1200));
  EXPECT_EQ(findValueFromMap<std::string>(row, "DISTANCE"), "1200");
  EXPECT_EQ(findValueFromMap<int64_t>(row, "distance"), 1200);
  EXPECT_EQ(findValueFromMap<int64_t>(row, "hr"), std::nullopt);
  EXPECT_EQ(findValueFromMap(row, "missing"), std::nullopt);
  EXPECT_THROW(findValueFromMap<double>(row, "name"), TypeError);
}

TEST(DataPointsTest, GroupByKeepsFirstSeenOrder) {
  const std::vector<Json> rows{json(R"({"t":"b","v":1})"), json(R"({"t":"a","v":2})"), json(R"({"t":"b","v":3})")};
  const auto groups = groupBy(rows, [](const Json& r) { return r["t"].get<std::string>(); });
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].first, "b");
  EXPECT_EQ(groups[0].second.size(), 2u);
  EXPECT_EQ(groups[0].second[1]["v"], 3);
}

TEST(DataPointsTest, NumberListAggregates) {
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  const std::vector<Number> list{1, nan, 3};
  EXPECT_EQ(getAverageForNumberList(list), Number(2.0));
  EXPECT_EQ(library_data::getAverageForNumberList(list), Number(2.0));
  for (const auto& empty : {std::vector<Number>{}, std::vector<Number>{nan, inf}}) {
    EXPECT_TRUE(library_data::getAverageForNumberList(empty).isInteger());
    EXPECT_TRUE(library_data::getMaxForNumberList(empty).isInteger());
    EXPECT_TRUE(library_data::getSumForNumberList(empty).isInteger());
    EXPECT_TRUE(getAverageForNumberList(empty).isReal());
    EXPECT_TRUE(getMinForNumberList(empty).isReal());
    EXPECT_EQ(getMaxForNumberList(empty), Number(0.0));
  }
  EXPECT_TRUE(getMaxForNumberList({1, 7, 2.5}).isInteger());
  EXPECT_EQ(getMinForNumberList({4, -inf, 2.5}), Number(2.5));
  EXPECT_EQ(getMinNonZeroForNumberList({0, 0, -2, 5}), Number(-2));
  EXPECT_EQ(getMinNonZeroForNumberList({0, 0}), Number(0.0));
  EXPECT_TRUE(getMinNonZeroForNumberList({0, 0}).isReal());
}

TEST(DataPointsTest, PerKeyAggregates) {
  const std::vector<Json> rows{json(R"({"v":{"a":1,"b":3,"c":"x"}})"), json(R"({"v":2})"), json(R"({"v":"text"})"),
                               json(R"({"v":null})"), json(R"({"w":9})")};
  EXPECT_EQ(getSumForVariable("v", rows), Number(6));
  EXPECT_EQ(getMaxForVariable("v", rows), Number(3));
  EXPECT_EQ(getMinForVariable("v", rows), Number(1));
  EXPECT_EQ(getAverageForVariable("v", rows), Number(2.0));
  EXPECT_TRUE(getSumForVariable("none", rows).isInteger());
  const std::vector<Json> one{json(R"({"v":{"a":1}})")};
  EXPECT_EQ(getCumulativeForVariable("v", one), Number(0));
  EXPECT_EQ(getCumulativeForVariable("v", {one[0], one[0]}), Number(2));
  EXPECT_EQ(getCumulativeForVariable("v", {json(R"({"v":4.5})")}), Number(4.5));
  EXPECT_EQ(getCumulativeForVariable("v", {}), Number(0));
}

TEST(DataPointsTest, DateOnlyPatterns) {
  const std::pair<const char*, const char*> cases[] = {
      {"dd.MM.yyyy HH:mm", "dd.MM.yyyy"}, {"h:mm a", "yyyy-MM-dd"},    {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"},
      {"MMM d, yyyy h:mm a", "MMM d, yyyy"}, {"", "yyyy-MM-dd"},        {"EEEE", "yyyy-MM-dd"},
  };
  for (const auto& [pattern, dateOnly] : cases) EXPECT_EQ(dateOnlyPattern(pattern), dateOnly) << pattern;
  EXPECT_EQ(getDateOnlyFormat("dd.MM.yyyy HH:mm").format(DateTime::local(2024, 3, 5, 10)), "05.03.2024");
  const auto columns = categoryColumns();
  EXPECT_EQ(columns.size(), 18u);
  EXPECT_EQ(columns.front(), "sleep.type");
  EXPECT_EQ(columns.back(), "tag");
}

TEST(DataPointsTest, StoredDateValuesAndMissingOnes) {
  EXPECT_EQ(attemptToParseDateValue(Json("1709290800000")), DateTime::fromMillisecondsSinceEpoch(1709290800000));
  EXPECT_EQ(attemptToParseDateValue(Json(1709290800000)), DateTime::fromMillisecondsSinceEpoch(1709290800000));
  EXPECT_EQ(attemptToParseDateValue(Json("2024-03-01T10:00:00")), DateTime::local(2024, 3, 1, 10));
  // Missing values are undated rather than dated "now".
  EXPECT_EQ(attemptToParseDateValue(Json(nullptr)), std::nullopt);
  EXPECT_EQ(attemptToParseDateValue(Json(1.5)), std::nullopt);
  EXPECT_THROW(attemptToParseDateValue(Json("yesterday")), FormatError);
}

}  // namespace
}  // namespace kestrun
