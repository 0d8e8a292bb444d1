#include "core/graph/data_processors/series_gap_filling.h"

#include <gtest/gtest.h>

#include "chart_model_support.h"
#include "support/temp_env.h"

namespace kestrun {
namespace {

using chart_model_test::iso;
using chart_model_test::xTexts;
namespace gaps = series_gap_filling;

class SeriesGapFillingTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { zone_.emplace(GetParam()); }
  std::optional<test::ScopedTimeZone> zone_;
  const KestrunVariable variable_ = chart_model_test::series("training.distance");
};

INSTANTIATE_TEST_SUITE_P(Zones, SeriesGapFillingTest, ::testing::Values("UTC", "Europe/Helsinki", "America/New_York"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '/') c = '_';
                           return name;
                         });

Json seriesRow(const char* xKey, const std::string& x, int value) {
  Json row = Json::object();
  row[xKey] = x;
  row["training.distance.sum"] = value;
  row["training.distance"] = value;
  row["variable"] = "training.distance";
  return row;
}

TEST_P(SeriesGapFillingTest, FillsEachMissingSlotOnce) {
  const auto local = [](int y, int m, int d, int h = 0) { return std::optional(DateTime::local(y, m, d, h)); };
  struct Case {
    const char* name;
    std::vector<Json> (*fill)(const std::vector<Json>&, const KestrunVariable&, const std::optional<DateTime>&,
                              const std::optional<DateTime>&);
    const char* xKey;
    std::vector<std::string> rows;
    std::optional<DateTime> start, end;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"days", gaps::fillMissingDates, "date", {iso(2024, 2, 28)}, local(2024, 2, 27, 15), local(2024, 3, 2, 9),
       {iso(2024, 2, 27), iso(2024, 2, 28), iso(2024, 2, 29), iso(2024, 3, 1), iso(2024, 3, 2)}},
      // Sunday 10 March to Monday 18 March.
      {"weeks", gaps::fillMissingWeeks, "week", {iso(2024, 3, 11)}, local(2024, 3, 10), local(2024, 3, 18),
       {iso(2024, 3, 4), iso(2024, 3, 11), iso(2024, 3, 18)}},
      {"months", gaps::fillMissingMonths, "month", {iso(2023, 12, 1)}, local(2023, 11, 15), local(2024, 2, 1),
       {iso(2023, 11, 1), iso(2023, 12, 1), iso(2024, 1, 1), iso(2024, 2, 1)}},
      // Both changes of the year: no day skipped, none twice.
      {"spring", gaps::fillMissingDates, "date", {iso(2024, 3, 31)}, local(2024, 3, 30), local(2024, 4, 1, 23),
       {iso(2024, 3, 30), iso(2024, 3, 31), iso(2024, 4, 1)}},
      {"autumn", gaps::fillMissingDates, "date", {iso(2024, 10, 26)}, local(2024, 10, 26), local(2024, 10, 28),
       {iso(2024, 10, 26), iso(2024, 10, 27), iso(2024, 10, 28)}},
      {"new-york autumn", gaps::fillMissingDates, "date", {iso(2024, 11, 3)}, local(2024, 11, 2), local(2024, 11, 4),
       {iso(2024, 11, 2), iso(2024, 11, 3), iso(2024, 11, 4)}},
      // A row outside the range stays; a week row that is no Monday lies on no slot.
      {"outside", gaps::fillMissingDates, "date", {iso(2024, 5, 1)}, local(2024, 5, 3), local(2024, 5, 4),
       {iso(2024, 5, 1), iso(2024, 5, 3), iso(2024, 5, 4)}},
      {"not a monday", gaps::fillMissingWeeks, "week", {iso(2024, 3, 6)}, local(2024, 3, 4), local(2024, 3, 4),
       {iso(2024, 3, 4), iso(2024, 3, 6)}},
  };
  for (const auto& c : cases) {
    std::vector<Json> rows;
    for (const auto& x : c.rows) rows.push_back(seriesRow(c.xKey, x, 1));
    const auto filled = c.fill(rows, variable_, c.start, c.end);
    EXPECT_EQ(xTexts(filled, c.xKey), c.expected) << c.name;
  }
}

TEST_P(SeriesGapFillingTest, EmptyRowsHoldNullsAndInputRowsStay) {
  const std::vector<Json> rows{seriesRow("date", iso(2024, 2, 28), 5)};
  const auto filled = gaps::fillMissingDates(rows, variable_, DateTime::local(2024, 2, 27), DateTime::local(2024, 2, 28));
  ASSERT_EQ(filled.size(), 2u);
  EXPECT_EQ(filled[1], rows[0]);
  std::vector<std::string> keys;
  for (const auto& [k, _] : filled[0].items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"date", "training.distance.sum", "training.distance", "variable"}));
  EXPECT_TRUE(filled[0]["training.distance.sum"].is_null());
  EXPECT_TRUE(filled[0]["training.distance"].is_null());
  EXPECT_EQ(filled[0]["variable"], "training.distance");

  // No rows or an open range: nothing to fill.
  EXPECT_TRUE(gaps::fillMissingDates({}, variable_, DateTime::local(2024, 1, 1), DateTime::local(2024, 1, 9)).empty());
  EXPECT_EQ(gaps::fillMissingMonths(rows, variable_, std::nullopt, DateTime::local(2024, 9, 1)), rows);
}

TEST_P(SeriesGapFillingTest, EmptyRangesFillOnCalendarAxesOnly) {
  const DateTime start = DateTime::local(2024, 3, 1, 10), end = DateTime::local(2024, 3, 3, 8);
  EXPECT_EQ(xTexts(gaps::fillEmptyDateRangeWithNullValues(variable_, XAxisType::date, start, end), "date"),
            (std::vector<std::string>{iso(2024, 3, 1), iso(2024, 3, 2), iso(2024, 3, 3)}));
  EXPECT_EQ(xTexts(gaps::fillEmptyDateRangeWithNullValues(variable_, XAxisType::week, start, end), "week"),
            (std::vector<std::string>{iso(2024, 2, 26)}));
  EXPECT_EQ(xTexts(gaps::fillEmptyDateRangeWithNullValues(variable_, XAxisType::month, start, end), "month"),
            (std::vector<std::string>{iso(2024, 3, 1)}));
  for (auto axis : {XAxisType::hour, XAxisType::minute, XAxisType::intraDay, XAxisType::category, XAxisType::record})
    EXPECT_TRUE(gaps::fillEmptyDateRangeWithNullValues(variable_, axis, start, end).empty());
}

}  // namespace
}  // namespace kestrun
