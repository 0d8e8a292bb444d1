#include "core/graph/data_processors/series_data_processor.h"

#include <gtest/gtest.h>

#include <QDate>
#include <mutex>

#include "chart_model_support.h"
#include "core/graph/data_processors/series_data_processor_compute.h"
#include "core/kernel/errors.h"
#include "core/kernel/task_pool.h"
#include "core/metric_query/compute_with_fallback.h"
#include "support/temp_env.h"

namespace kestrun {
namespace {

using chart_model_test::dated;
using chart_model_test::iso;
using chart_model_test::series;
using chart_model_test::xTexts;
using C = CalculationType;

constexpr const char* kDistance = "training.distance";

// Every case runs in three zones; the data cross both daylight-saving changes of 2024 where it matters.
class SeriesProcessorTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    zone_.emplace(GetParam());
    clock_.emplace(DateTime::local(2024, 6, 15, 12));
    SeriesDataProcessor::setDiagnosticObserver([this](std::string_view line) {
      std::lock_guard lock(mutex_);
      diagnostics_.emplace_back(line);
    });
  }
  void TearDown() override { SeriesDataProcessor::setDiagnosticObserver(nullptr); }

  KestrunVariableWithData process(const GraphConfiguration& config, std::vector<Json> rows,
                                  const KestrunVariable& variable,
                                  const std::optional<DateTimeRange>& fallback = std::nullopt) {
    return SeriesDataProcessor::processVariableData(config.showMissingPoints, config, std::move(rows), variable,
                                                    fallback, *clock_);
  }
  std::vector<std::string> diagnostics() {
    std::lock_guard lock(mutex_);
    return diagnostics_;
  }

  std::optional<test::ScopedTimeZone> zone_;
  std::optional<FakeClock> clock_;
  std::mutex mutex_;
  std::vector<std::string> diagnostics_;
};

INSTANTIATE_TEST_SUITE_P(Zones, SeriesProcessorTest,
                         ::testing::Values("UTC", "Europe/Helsinki", "America/New_York"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '/') c = '_';
                           return name;
                         });

GraphConfiguration chartOn(XAxisType axis, std::optional<DateTimeRange> range = std::nullopt) {
  GraphConfiguration c = chart_model_test::chartOn(axis);
  if (range) c.timeRange = chart_model_test::customRange(range->start, range->end);
  return c;
}

DateTimeRange days(int y1, int m1, int d1, int y2, int m2, int d2) {
  return {DateTime::local(y1, m1, d1), DateTime::local(y2, m2, d2)};
}

std::vector<std::string> keysOf(const Json& row) {
  std::vector<std::string> out;
  for (const auto& [k, _] : row.items()) out.push_back(k);
  return out;
}

TEST_P(SeriesProcessorTest, DateAxisAggregatesEachDay) {
  const std::vector<Json> rows{dated(2024, 3, 4, kDistance, 1000, 8), dated(2024, 3, 5, kDistance, 2000, 9),
                               dated(2024, 3, 4, kDistance, 500, 18)};
  const auto result = process(chartOn(XAxisType::date), rows, series(kDistance));
  ASSERT_EQ(result.seriesData.size(), 2u);
  const Json& first = result.seriesData[0];
  EXPECT_EQ(keysOf(first), (std::vector<std::string>{"date", "training.distance.sum", kDistance, "variable"}));
  EXPECT_EQ(first["date"], iso(2024, 3, 4));
  EXPECT_EQ(first["training.distance.sum"], 1500);
  EXPECT_TRUE(first["training.distance.sum"].is_number_integer());
  EXPECT_EQ(first[kDistance], 1500);
  EXPECT_EQ(first["variable"], kDistance);
  EXPECT_EQ(result.seriesData[1]["date"], iso(2024, 3, 5));
  EXPECT_EQ(result.seriesData[1][kDistance], 2000);
  EXPECT_EQ(result.data, rows);
  EXPECT_EQ(result.statistics->average, Number(1750.0));
  EXPECT_EQ(result.statistics->min, Number(1500));
  EXPECT_EQ(result.statistics->max, Number(2000));
  EXPECT_FALSE(result.childMetricStatistics);
  EXPECT_EQ(result.dataPointCount, 0);

  struct Case {
    C calc;
    Json first;
  };
  for (const auto& c : {Case{C::average, 750.0}, Case{C::min, 500}, Case{C::max, 1000}})
    EXPECT_EQ(process(chartOn(XAxisType::date), rows, series(kDistance, c.calc)).seriesData[0][kDistance], c.first)
        << toName(c.calc);
}

TEST_P(SeriesProcessorTest, WeeksAndMonthsKeepTheSlotsThatTouchTheRange) {
  // Sunday 10 March lies in the week of Monday 4 March, which touches a range starting that Sunday.
  const std::vector<Json> sunday{dated(2024, 3, 10, kDistance, 5, 20)};
  auto weeks = process(chartOn(XAxisType::week, days(2024, 3, 10, 2024, 3, 20)), sunday, series(kDistance));
  EXPECT_EQ(xTexts(weeks.seriesData, "week"), (std::vector<std::string>{iso(2024, 3, 4)}));
  weeks = process(chartOn(XAxisType::week, days(2024, 3, 11, 2024, 3, 20)), sunday, series(kDistance));
  EXPECT_TRUE(weeks.seriesData.empty());

  const std::vector<Json> rows{dated(2024, 2, 15, kDistance, 1), dated(2024, 3, 10, kDistance, 2),
                               dated(2024, 3, 31, kDistance, 3, 23)};
  const auto months = process(chartOn(XAxisType::month, days(2024, 3, 31, 2024, 4, 30)), rows, series(kDistance));
  ASSERT_EQ(months.seriesData.size(), 1u);
  EXPECT_EQ(months.seriesData[0]["month"], iso(2024, 3, 1));
  EXPECT_EQ(months.seriesData[0][kDistance], 5);
}

TEST_P(SeriesProcessorTest, CategoriesGroupByTheirFieldInTextOrder) {
  const std::vector<Json> rows{chart_model_test::json(R"({"training.type": "run", "training.distance": 5})"),
                               chart_model_test::json(R"({"training.type": "bike", "training.distance": 10})"),
                               Json::object(),
                               chart_model_test::json(R"({"training.type": "run", "training.distance": 7})"),
                               chart_model_test::json(R"({"training.type": "Walk", "training.distance": 1})")};
  // Without a field the first key of each row names its category; a row without keys is "none".
  const auto result = process(chartOn(XAxisType::category), rows, series(kDistance));
  EXPECT_EQ(xTexts(result.seriesData, "category"), (std::vector<std::string>{"Walk", "bike", "none", "run"}));
  EXPECT_EQ(result.seriesData[3][kDistance], 12);
  EXPECT_EQ(result.seriesData[2][kDistance], 0);

  GraphConfiguration byDistance = chartOn(XAxisType::category);
  byDistance.xAxis = "DISTANCE";  // matched without regard to case
  EXPECT_EQ(xTexts(process(byDistance, rows, series(kDistance)).seriesData, "category"),
            (std::vector<std::string>{"1", "10", "5", "7", "none"}));
}

TEST_P(SeriesProcessorTest, RecordsKeepInputOrderAndValues) {
  const std::vector<Json> rows{dated(2024, 3, 5, kDistance, "abc"), dated(2024, 3, 1, kDistance, 2.5),
                               chart_model_test::json(R"({"training.distance": 7})")};
  const auto result = process(chartOn(XAxisType::record, days(2024, 3, 2, 2024, 3, 3)), rows, series(kDistance));
  ASSERT_EQ(result.seriesData.size(), 3u);
  EXPECT_EQ(keysOf(result.seriesData[0]),
            (std::vector<std::string>{"index", "time", "training.distance.sum", kDistance, "variable"}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(result.seriesData[i]["index"], i);
  EXPECT_EQ(result.seriesData[0]["time"], iso(2024, 3, 5));
  EXPECT_EQ(result.seriesData[0][kDistance], "abc");
  EXPECT_EQ(result.seriesData[1]["training.distance.sum"], 2.5);
  EXPECT_TRUE(result.seriesData[2]["time"].is_null());
}

TEST_P(SeriesProcessorTest, MinutesAreRowsInTimeOrderWithinTheInstantRange) {
  const std::vector<Json> rows{dated(2024, 3, 31, kDistance, 2, 10, 2), dated(2024, 3, 31, kDistance, 1, 10, 1),
                               dated(2024, 3, 31, kDistance, nullptr, 10, 3), dated(2024, 3, 31, kDistance, 9, 11, 0),
                               chart_model_test::json(R"({"training.distance": 4})")};
  const DateTimeRange range{DateTime::local(2024, 3, 31, 10, 1), DateTime::local(2024, 3, 31, 10, 3)};
  const auto result = process(chartOn(XAxisType::minute, range), rows, series(kDistance));
  EXPECT_EQ(xTexts(result.seriesData, "time"),
            (std::vector<std::string>{iso(2024, 3, 31, 10, 1), iso(2024, 3, 31, 10, 2), iso(2024, 3, 31, 10, 3)}));
  EXPECT_EQ(result.seriesData[0][kDistance], 1);
  EXPECT_TRUE(result.seriesData[2][kDistance].is_null());
}

TEST_P(SeriesProcessorTest, HoursBucketNumbersByTheLocalHour) {
  // 31 March 2024 is the spring change in Helsinki (03:00 becomes 04:00).
  const std::vector<Json> rows{dated(2024, 3, 31, kDistance, 5, 10, 5), dated(2024, 3, 31, kDistance, 7, 10, 55),
                               dated(2024, 3, 31, kDistance, "x", 11, 10), dated(2024, 3, 31, kDistance, 1, 11, 20),
                               dated(2024, 3, 31, kDistance, 3, 4, 30), dated(2024, 3, 31, kDistance, 2, 2, 30)};
  const auto result = process(chartOn(XAxisType::hour), rows, series(kDistance));
  EXPECT_EQ(xTexts(result.seriesData, "time"),
            (std::vector<std::string>{iso(2024, 3, 31, 2), iso(2024, 3, 31, 4), iso(2024, 3, 31, 10),
                                      iso(2024, 3, 31, 11)}));
  EXPECT_EQ(result.seriesData[2][kDistance], 12);
  EXPECT_EQ(result.seriesData[3][kDistance], 1);
  const auto averaged = process(chartOn(XAxisType::hour), rows, series(kDistance, C::average));
  EXPECT_EQ(averaged.seriesData[2][kDistance], 6.0);
}

TEST_P(SeriesProcessorTest, IntraDayFoldsSamplesOfAllDaysIntoOneProfile) {
  Json first = Json::object();
  first[kDistance] = Json::object();
  first[kDistance][iso(2024, 3, 4, 8, 0)] = 0;  // zero samples are no samples
  first[kDistance][iso(2024, 3, 4, 7, 10)] = 5;
  Json second = Json::object();
  second[kDistance] = Json::object();
  second[kDistance][iso(2024, 3, 5, 7, 50)] = 3;
  second[kDistance][iso(2024, 3, 5, 9, 0)] = 4;
  const Json notSamples = dated(2024, 3, 6, kDistance, 100, 7);
  const auto result = process(chartOn(XAxisType::intraDay), {first, notSamples, second}, series(kDistance));
  EXPECT_EQ(xTexts(result.seriesData, "time"), (std::vector<std::string>{iso(2024, 3, 4, 7), iso(2024, 3, 4, 9)}));
  EXPECT_EQ(result.seriesData[0][kDistance], 8);
  EXPECT_EQ(result.seriesData[1][kDistance], 4);

  // A map keyed by anything but date-times fails the series, not the call.
  Json bad = Json::object();
  bad[kDistance] = chart_model_test::json(R"({"yesterday": 3})");
  EXPECT_TRUE(process(chartOn(XAxisType::intraDay), {bad}, series(kDistance)).seriesData.empty());
  ASSERT_EQ(diagnostics().size(), 1u);
  EXPECT_TRUE(diagnostics()[0].starts_with("SeriesDataProcessor: failed to process training.distance for intraDay axis: "))
      << diagnostics()[0];
}

TEST_P(SeriesProcessorTest, CumulativeTotalsCarryForwardToTheRangeEnd) {
  // Autumn: Helsinki falls back on 27 October, New York on 3 November.
  const std::vector<Json> rows{dated(2024, 10, 28, kDistance, 2.5, 7), dated(2024, 10, 26, kDistance, 10, 23),
                               dated(2024, 10, 27, kDistance, 5, 3), dated(2024, 10, 27, kDistance, "n/a", 9)};
  GraphConfiguration config = chartOn(XAxisType::date, days(2024, 10, 20, 2024, 11, 2));
  config.showMissingPoints = true;  // a cumulative series is carried, never gap-filled
  const auto result = process(config, rows, series(kDistance, C::cumulative));
  std::vector<std::string> expectedDays;
  for (int d = 26; d <= 31; ++d) expectedDays.push_back(iso(2024, 10, d));
  expectedDays.push_back(iso(2024, 11, 1));
  expectedDays.push_back(iso(2024, 11, 2));
  EXPECT_EQ(xTexts(result.seriesData, "date"), expectedDays);
  std::vector<double> totals;
  for (const auto& r : result.seriesData) totals.push_back(r["training.distance.cumulative"].get<double>());
  EXPECT_EQ(totals, (std::vector<double>{10, 15, 17.5, 17.5, 17.5, 17.5, 17.5, 17.5}));

  // The result's data are the given rows in their order, with their running totals.
  ASSERT_EQ(result.data.size(), 4u);
  EXPECT_EQ(result.data[0]["training.distance.cumulative"], 17.5);
  EXPECT_EQ(result.data[1]["training.distance.cumulative"], 10);
  EXPECT_EQ(result.data[2]["training.distance.cumulative"], 15);
  EXPECT_FALSE(result.data[3].contains("training.distance.cumulative"));
  EXPECT_FALSE(rows[0].contains("training.distance.cumulative"));

  // Weeks and months carry to the slot holding the range end.
  auto weeks = process(chartOn(XAxisType::week, days(2024, 10, 1, 2024, 11, 13)), rows, series(kDistance, C::cumulative));
  EXPECT_EQ(xTexts(weeks.seriesData, "week"),
            (std::vector<std::string>{iso(2024, 10, 21), iso(2024, 10, 28), iso(2024, 11, 4), iso(2024, 11, 11)}));
  EXPECT_EQ(weeks.seriesData.back()[kDistance], 17.5);
  auto months = process(chartOn(XAxisType::month, days(2024, 9, 1, 2025, 1, 1)), rows, series(kDistance, C::cumulative));
  EXPECT_EQ(months.seriesData.size(), 4u);
  EXPECT_EQ(months.seriesData.back()["month"], iso(2025, 1, 1));
}

TEST_P(SeriesProcessorTest, CumulativeValuesMustBeNumbers) {
  const std::vector<Json> rows{dated(2024, 3, 1, kDistance, 1), dated(2024, 3, 2, kDistance, true)};
  EXPECT_THROW(process(chartOn(XAxisType::date), rows, series(kDistance, C::cumulative)), TypeError);
  // The same value is only skipped by the other calculations.
  EXPECT_EQ(process(chartOn(XAxisType::date), rows, series(kDistance)).seriesData.size(), 2u);
}

TEST_P(SeriesProcessorTest, PeriodOverPeriodMovesRowsIntoTheAnchorYear) {
  struct Case {
    DateTimeRange seriesRange;
    DateTimeRange chartRange;
    int y, m, d;
    std::string expected;
  };
  const Case cases[] = {
      {days(2023, 1, 1, 2023, 12, 31), days(2024, 1, 1, 2024, 12, 31), 2023, 2, 28, iso(2024, 2, 28)},
      {days(2024, 1, 1, 2024, 12, 31), days(2023, 1, 1, 2023, 12, 31), 2024, 2, 29, iso(2023, 2, 28)},
      {days(2024, 1, 1, 2024, 12, 31), days(2024, 1, 1, 2024, 12, 31), 2024, 2, 29, iso(2024, 2, 29)},
  };
  for (const auto& c : cases) {
    GraphConfiguration config = chartOn(XAxisType::date, c.chartRange);
    config.periodOverPeriodComparison = true;
    KestrunVariable v = series(kDistance);
    v.timeRange = chart_model_test::customRange(c.seriesRange.start, c.seriesRange.end);
    const std::vector<Json> rows{dated(c.y, c.m, c.d, kDistance, 4, 12), dated(c.y - 3, c.m, 1, kDistance, 1)};
    const auto result = process(config, rows, v);
    EXPECT_EQ(xTexts(result.seriesData, "date"), std::vector<std::string>{c.expected}) << c.expected;
  }

  // Weeks go by ISO week number, months by month, into the anchor year.
  GraphConfiguration weekly = chartOn(XAxisType::week, days(2024, 1, 1, 2024, 12, 31));
  weekly.periodOverPeriodComparison = true;
  KestrunVariable lastYear = series(kDistance);
  lastYear.timeRange = chart_model_test::customRange(DateTime::local(2023, 1, 1), DateTime::local(2023, 12, 31));
  // Wednesday 2023-03-15 is in ISO week 11; week 11 of 2024 starts Monday 11 March.
  EXPECT_EQ(xTexts(process(weekly, {dated(2023, 3, 15, kDistance, 1)}, lastYear).seriesData, "week"),
            std::vector<std::string>{iso(2024, 3, 11)});
  GraphConfiguration monthly = weekly;
  monthly.xAxisType = XAxisType::month;
  EXPECT_EQ(xTexts(process(monthly, {dated(2023, 10, 27, kDistance, 1)}, lastYear).seriesData, "month"),
            std::vector<std::string>{iso(2024, 10, 1)});
}

TEST_P(SeriesProcessorTest, PeriodOverPeriodTotalsRestartEachYearAndFoldLongRanges) {
  const std::vector<Json> rows{dated(2023, 1, 5, kDistance, 7), dated(2024, 1, 5, kDistance, 3),
                               dated(2024, 1, 6, kDistance, 1), dated(2022, 12, 31, kDistance, 50)};
  GraphConfiguration config = chartOn(XAxisType::date, days(2023, 1, 1, 2024, 2, 5));  // 400 days
  config.periodOverPeriodComparison = true;
  const auto result = process(config, rows, series(kDistance, C::cumulative));
  EXPECT_EQ(result.data[1]["training.distance.cumulative"], 3);
  EXPECT_EQ(result.data[2]["training.distance.cumulative"], 4);
  // Both years land on the anchor year; each day shows the larger year-to-date total; nothing is carried.
  EXPECT_EQ(xTexts(result.seriesData, "date"), (std::vector<std::string>{iso(2023, 1, 5), iso(2023, 1, 6)}));
  EXPECT_EQ(result.seriesData[0][kDistance], 7);
  EXPECT_EQ(result.seriesData[1][kDistance], 4);
}

TEST_P(SeriesProcessorTest, RangeComesFromTheSeriesThenTheChartThenTheCaller) {
  const std::vector<Json> rows{dated(2024, 2, 28, kDistance, 1), dated(2024, 3, 3, kDistance, 2),
                               dated(2024, 3, 7, kDistance, 3)};
  auto datesOf = [&](const GraphConfiguration& config, const KestrunVariable& v, std::optional<DateTimeRange> fallback) {
    return xTexts(process(config, rows, v, fallback).seriesData, "date");
  };
  const auto early = days(2024, 2, 1, 2024, 2, 29);
  const auto middle = days(2024, 3, 1, 2024, 3, 5);
  const auto late = days(2024, 3, 6, 2024, 3, 9);
  KestrunVariable own = series(kDistance);
  own.timeRange = chart_model_test::customRange(early.start, early.end);
  EXPECT_EQ(datesOf(chartOn(XAxisType::date, middle), own, late), std::vector<std::string>{iso(2024, 2, 28)});
  EXPECT_EQ(datesOf(chartOn(XAxisType::date, middle), series(kDistance), late), std::vector<std::string>{iso(2024, 3, 3)});
  EXPECT_EQ(datesOf(chartOn(XAxisType::date), series(kDistance), late), std::vector<std::string>{iso(2024, 3, 7)});
  EXPECT_EQ(datesOf(chartOn(XAxisType::date), series(kDistance), std::nullopt).size(), 3u);

  // A composite series without its own range spans its children's.
  KestrunVariable a = series(kDistance, C::sum, GraphType::line, "A");
  a.timeRange = chart_model_test::customRange(DateTime::local(2024, 3, 2), DateTime::local(2024, 3, 3));
  KestrunVariable b = series(kDistance, C::sum, GraphType::line, "B");
  b.timeRange = chart_model_test::customRange(DateTime::local(2024, 3, 1), DateTime::local(2024, 3, 4));
  KestrunVariable stacked = series("", C::sum, GraphType::stackedBar, "S");
  stacked.children = {a, series(kDistance, C::sum, GraphType::line, "C"), b};
  EXPECT_EQ(datesOf(chartOn(XAxisType::date), stacked, std::nullopt), std::vector<std::string>{iso(2024, 3, 3)});
}

TEST_P(SeriesProcessorTest, CompositeSeriesCarryTheirChildrenAndTheirStatistics) {
  KestrunVariable a = series("training.distance", C::sum, GraphType::line, "A");
  KestrunVariable b = series("training.duration", C::max);
  KestrunVariable stacked = series("", C::sum, GraphType::stackedBar, "S");
  stacked.children = {a, b};
  Json r1 = dated(2024, 3, 4, "A", 10);
  r1["training.duration"] = 60;
  Json r2 = dated(2024, 3, 4, "A", 5, 12);
  r2["training.duration"] = 90;
  Json r3 = dated(2024, 3, 6, "A", 1);
  GraphConfiguration config = chartOn(XAxisType::date, days(2024, 3, 1, 2024, 3, 8));
  config.showMissingPoints = true;  // composite series are never gap-filled
  const auto result = process(config, {r1, r2, r3}, stacked);
  ASSERT_EQ(result.seriesData.size(), 2u);
  EXPECT_EQ(keysOf(result.seriesData[0]),
            (std::vector<std::string>{"date", ".sum", "", "variable", "A", "training.duration.max"}));
  EXPECT_EQ(result.seriesData[0]["A"], 15);
  EXPECT_EQ(result.seriesData[0]["training.duration.max"], 90);
  EXPECT_EQ(result.seriesData[1]["training.duration.max"], 0);
  ASSERT_TRUE(result.childMetricStatistics);
  EXPECT_EQ(result.childMetricStatistics->at("A").max, Number(15));
  EXPECT_EQ(result.childMetricStatistics->at("training.duration.max").max, Number(90));

  // Cumulative: one running total per child, under its own raw key.
  stacked.children[0].calculationType = C::cumulative;
  stacked.children[1].calculationType = C::cumulative;
  stacked.calculationType = C::cumulative;
  const auto cumulative = process(chartOn(XAxisType::date, days(2024, 3, 1, 2024, 3, 7)), {r1, r2, r3}, stacked);
  EXPECT_EQ(cumulative.data[1]["A.cumulative"], 15);
  EXPECT_EQ(cumulative.data[1]["training.duration.cumulative"], 150);
  // 4 and 6 March, then carried to 7 March; the children keep their value keys.
  ASSERT_EQ(cumulative.seriesData.size(), 3u);
  EXPECT_EQ(cumulative.seriesData[0]["training.duration.cumulative"], 150);
  EXPECT_EQ(cumulative.seriesData[1]["A"], 16);
  EXPECT_EQ(cumulative.seriesData[2]["A"], 16);
  EXPECT_EQ(cumulative.seriesData[2]["date"], iso(2024, 3, 7));
}

TEST_P(SeriesProcessorTest, EmptyInputGivesTheRangesEmptyPoints) {
  GraphConfiguration config = chartOn(XAxisType::date, days(2024, 3, 1, 2024, 3, 3));
  config.showMissingPoints = true;
  const auto filled = process(config, {}, series(kDistance));
  EXPECT_EQ(xTexts(filled.seriesData, "date"),
            (std::vector<std::string>{iso(2024, 3, 1), iso(2024, 3, 2), iso(2024, 3, 3)}));
  EXPECT_TRUE(filled.seriesData[0]["training.distance.sum"].is_null());
  EXPECT_EQ(filled.statistics, MetricStatistics::empty());
  config.xAxisType = XAxisType::category;
  EXPECT_TRUE(process(config, {}, series(kDistance)).seriesData.empty());
  config.xAxisType = XAxisType::date;
  config.showMissingPoints = false;
  EXPECT_TRUE(process(config, {}, series(kDistance)).seriesData.empty());
  EXPECT_TRUE(diagnostics().empty());
}

TEST_P(SeriesProcessorTest, GapsAreFilledAcrossDaylightSavingChanges) {
  GraphConfiguration config = chartOn(XAxisType::date, days(2024, 3, 29, 2024, 11, 5));
  config.showMissingPoints = true;
  const auto result = process(config, {dated(2024, 6, 1, kDistance, 1)}, series(kDistance));
  // 29 March .. 5 November: 222 days, each once.
  ASSERT_EQ(result.seriesData.size(), 222u);
  EXPECT_EQ(result.seriesData.front()["date"], iso(2024, 3, 29));
  EXPECT_EQ(result.seriesData.back()["date"], iso(2024, 11, 5));
  for (size_t i = 1; i < result.seriesData.size(); ++i)
    EXPECT_EQ(chart_calendar::dayNumber(DateTime::parse(result.seriesData[i]["date"].get<std::string>())),
              chart_calendar::dayNumber(DateTime::parse(result.seriesData[i - 1]["date"].get<std::string>())) + 1);
  EXPECT_EQ(result.seriesData[64][kDistance], 1);  // 1 June
}

TEST_P(SeriesProcessorTest, BadRowsEmptyTheSeriesAndSayWhy) {
  const std::vector<Json> rows{dated(2024, 3, 1, kDistance, 1), chart_model_test::json(R"({"date": "soon"})")};
  const auto result = process(chartOn(XAxisType::date), rows, series(kDistance));
  EXPECT_TRUE(result.seriesData.empty());
  EXPECT_EQ(result.statistics, MetricStatistics::empty());
  EXPECT_EQ(result.data.size(), 2u);
  ASSERT_EQ(diagnostics().size(), 1u);
  EXPECT_TRUE(diagnostics()[0].starts_with("SeriesDataProcessor: failed to process training.distance for date axis: "));

  // Weeks that all fall outside the range say so.
  const auto range = days(2024, 3, 1, 2024, 3, 31);
  const auto weekly = process(chartOn(XAxisType::week, range),
                              {dated(2024, 1, 3, kDistance, 1), dated(2024, 1, 9, kDistance, 2)}, series(kDistance));
  EXPECT_TRUE(weekly.seriesData.empty());
  ASSERT_EQ(diagnostics().size(), 2u);
  EXPECT_EQ(diagnostics()[1],
            "SeriesDataProcessor: weekly processing produced no series data for training.distance. rawData=2, "
            "rangeStart=" + range.start.toString() + ", rangeEnd=" + range.end.toString() +
                ", fillMissingPoints=false, normalizeYears=false");
}

TEST_P(SeriesProcessorTest, IsoWeeksFollowIso8601OnEveryDay) {
  for (QDate d(2019, 1, 1); d <= QDate(2031, 12, 31); d = d.addDays(1)) {
    int qtYear = 0;
    const int qtWeek = d.weekNumber(&qtYear);
    const auto week = SeriesDataProcessor::getIsoWeekAndYear(DateTime::local(d.year(), d.month(), d.day(), 23, 59));
    ASSERT_EQ(week, (chart_calendar::IsoWeek{qtWeek, qtYear})) << d.toString(Qt::ISODate).toStdString();
  }
  EXPECT_EQ(SeriesDataProcessor::getIsoWeekAndYear(DateTime::local(2024, 12, 30)), (chart_calendar::IsoWeek{1, 2025}));
  EXPECT_EQ(SeriesDataProcessor::getIsoWeekAndYear(DateTime::local(2021, 1, 3)), (chart_calendar::IsoWeek{53, 2020}));
  // Every time of day of a summer and a winter date.
  for (int h = 0; h < 24; ++h) {
    EXPECT_EQ(SeriesDataProcessor::getIsoWeekAndYear(DateTime::local(2024, 7, 14, h, 59)).week, 28);
    EXPECT_EQ(SeriesDataProcessor::getIsoWeekAndYear(DateTime::local(2024, 1, 14, h, 0)).week, 2);
  }
}

TEST_P(SeriesProcessorTest, WorkerEntryGivesTheInlineResult) {
  std::vector<Json> rows;
  for (int d = 1; d <= 28; ++d) rows.push_back(dated(2024, 2, d, kDistance, d, 6));
  SeriesDataProcessorComputeInput input;
  input.fallbackDateRange = days(2024, 2, 1, 2024, 3, 10);
  input.fillMissingPoints = true;
  input.graphConfig = chartOn(XAxisType::week);
  input.rawData = rows;
  input.variable = series(kDistance, C::cumulative);
  const auto inline_ = seriesDataProcessorCompute(input);
  const auto pooled = computeWithFallback(&globalTaskPool(), "SeriesDataProcessor.training.distance", input,
                                          seriesDataProcessorCompute, true);
  EXPECT_EQ(pooled, inline_);
  EXPECT_EQ(input.rawData, rows);  // the caller's rows stay as they were
  EXPECT_EQ(inline_.seriesData.size(), 6u);  // weeks of 29 Jan … 4 March
}

}  // namespace
}  // namespace kestrun
