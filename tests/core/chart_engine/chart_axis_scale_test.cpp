#include "core/graph/plot/axis/chart_axis_scale.h"

#include <gtest/gtest.h>

#include "chart_engine_support.h"
#include "support/temp_env.h"

namespace kestrun {
namespace {

using chart_engine_test::dayMillis;

ChartSeriesBundle lineOf(std::vector<PlotPoint> points, bool secondary = false, bool withMeta = true) {
  ChartSeriesBundle b;
  ChartLineSeries line;
  line.points = std::move(points);
  line.overlayOnSecondaryAxis = secondary && !withMeta;
  b.lines.push_back(line);
  if (withMeta) b.meta.push_back({"s", secondary, "k"});
  return b;
}

ChartSeriesBundle barsOf(std::vector<std::pair<int64_t, double>> bars, bool secondary = false) {
  ChartSeriesBundle b;
  b.kind = ChartBundleKind::bar;
  for (auto [x, y] : bars) b.barGroups.push_back({x, {BarRod{0, y, 0, 12, {}}}, 2, {}});
  b.meta.push_back({"b", secondary, "b"});
  return b;
}

ChartAxisConfig computeFor(const std::vector<ChartSeriesBundle>& bundles, bool fromZero, XAxisType axis = XAxisType::record,
                           std::optional<DateTime> start = std::nullopt, std::optional<DateTime> end = std::nullopt,
                           bool pop = false) {
  return ChartAxisScale::compute(bundles, nullptr, graphXValueMapper(axis), pop, end, start, fromZero, axis);
}

TEST(ChartAxisScale, YRangesTakeNiceSteps) {
  struct Case {
    double lo, hi;
    bool fromZero;
    double minY, maxY;
  };
  const Case cases[] = {
      {140, 160, true, 135, 165},  // a narrow band is not stretched to 0
      {0, 100, true, 0, 120},
      {-20, 30, true, -20, 40},
      {5, 5, false, 4, 6},
      {5, 5, true, 0, 6},
  };
  for (const auto& c : cases) {
    const auto axis = computeFor({lineOf({{0, c.lo}, {1, c.hi}})}, c.fromZero);
    EXPECT_DOUBLE_EQ(axis.minY, c.minY) << c.lo << ".." << c.hi;
    EXPECT_DOUBLE_EQ(axis.maxY, c.maxY) << c.lo << ".." << c.hi;
    EXPECT_FALSE(axis.hasSecondaryAxis);
    EXPECT_FALSE(axis.secondaryMinY);
  }
  const auto none = computeFor({}, true);
  EXPECT_EQ(none.minX, 0);
  EXPECT_EQ(none.maxX, 1);
  EXPECT_DOUBLE_EQ(none.minY, 0);
  EXPECT_DOUBLE_EQ(none.maxY, 1.2);
  // Bars never hang below zero.
  const auto bars = computeFor({barsOf({{0, 0}, {1, 10}})}, false);
  EXPECT_DOUBLE_EQ(bars.minY, 0);
  EXPECT_DOUBLE_EQ(bars.maxY, 12);
  // A gap point changes nothing.
  EXPECT_EQ(computeFor({lineOf({{0, 0}, PlotPoint::gap(), {1, 100}})}, true).maxY, 120);
}

TEST(ChartAxisScale, SecondaryRangesAlignToThePrimaryGrid) {
  struct Case {
    double secondaryHi;
    bool bars;
    double minY, maxY;
  };
  for (const auto& c : {Case{10, false, 0, 12}, Case{12, false, 0, 24}, Case{12, true, 0, 15}}) {
    const ChartSeriesBundle secondary =
        c.bars ? barsOf({{0, 0}, {1, c.secondaryHi}}, true) : lineOf({{0, 0}, {1, c.secondaryHi}}, true);
    const auto axis = computeFor({lineOf({{0, 0}, {1, 100}}), secondary}, true);
    EXPECT_DOUBLE_EQ(axis.maxY, 120);
    ASSERT_TRUE(axis.hasSecondaryAxis);
    EXPECT_DOUBLE_EQ(*axis.secondaryMinY, c.minY) << c.secondaryHi;
    EXPECT_DOUBLE_EQ(*axis.secondaryMaxY, c.maxY) << c.secondaryHi;
  }
  // An overlay of a right-axis series counts toward the right axis.
  const auto overlay = computeFor({lineOf({{0, 0}, {1, 100}}), lineOf({{0, 0}, {1, 500}}, true, false)}, true);
  EXPECT_TRUE(overlay.hasSecondaryAxis);
  EXPECT_DOUBLE_EQ(overlay.maxY, 120);
  EXPECT_EQ(alignSecondaryRange(1, 1, 5, 0), std::nullopt);
  EXPECT_EQ(alignSecondaryRange(10, 0, 0, 0), std::nullopt);
}

TEST(ChartAxisScale, NiceRoundings) {
  struct Case {
    double raw, step, interval;
  };
  for (const auto& c : {Case{0, 1, 1}, Case{-3, 1, 1}, Case{0.27, 0.5, 0.5}, Case{2.3, 2.5, 5}, Case{7.5, 10, 10},
                        Case{150, 200, 200}, Case{0.018, 0.02, 0.02}})
    EXPECT_DOUBLE_EQ(ChartAxisScale::niceStep(c.raw), c.step) << c.raw;
  for (const auto& c : {Case{0, 1, 1}, Case{2.3, 2.5, 5}, Case{30, 0, 50}, Case{12, 0, 20}})
    EXPECT_DOUBLE_EQ(niceInterval(c.raw), c.interval) << c.raw;
}

TEST(ChartAxisScale, TicksFollowTheAxisType) {
  test::ScopedTimeZone zone("Europe/Helsinki");
  const auto record = computeFor({lineOf({{0, 1}, {9, 2}})}, true);
  EXPECT_EQ(record.xTicks.size(), 10u);
  EXPECT_EQ(record.xTicks.back(), 9);
  // 15 March to 10 May: the first of March, April and May (the first before the data).
  const auto months = computeFor({lineOf({{dayMillis(2024, 3, 15), 1}, {dayMillis(2024, 5, 10), 2}})}, true,
                                 XAxisType::month);
  EXPECT_EQ(months.xTicks,
            (std::vector<double>{dayMillis(2024, 3, 1), dayMillis(2024, 4, 1), dayMillis(2024, 5, 1)}));
  // Twelve days: a tick every second day at the start's time of day.
  const auto days = computeFor({lineOf({{dayMillis(2024, 3, 1), 1}, {dayMillis(2024, 3, 13), 2}})}, true,
                               XAxisType::date);
  ASSERT_EQ(days.xTicks.size(), 7u);
  EXPECT_EQ(days.xTicks[1] - days.xTicks[0], 2 * 86'400'000.0);
  const auto minutes = computeFor({lineOf({{0, 1}, {100, 2}})}, true, XAxisType::minute);
  EXPECT_EQ(minutes.xTicks, (std::vector<double>{0, 20, 40, 60, 80, 100}));
  EXPECT_EQ(ChartAxisScale::computeXTicks(5, 5, XAxisType::date), std::vector<double>{5});
}

TEST(ChartAxisScale, CalendarAxesSpanTheQueriedRange) {
  test::ScopedTimeZone zone("Europe/Helsinki");
  const auto data = lineOf({{dayMillis(2024, 3, 13), 1}, {dayMillis(2024, 3, 14), 2}});
  const DateTime start = DateTime::local(2024, 3, 6, 12), end = DateTime::local(2024, 4, 10, 8);
  const auto dates = computeFor({data}, true, XAxisType::date, start, end);
  EXPECT_EQ(dates.minX, static_cast<double>(start.millisecondsSinceEpoch()));
  EXPECT_EQ(dates.maxX, static_cast<double>(end.millisecondsSinceEpoch()));
  const auto months = computeFor({data}, true, XAxisType::month, start, end);
  EXPECT_EQ(months.minX, dayMillis(2024, 3, 1));
  EXPECT_EQ(months.maxX, dayMillis(2024, 4, 30));
  // Wednesday 6 March back to Monday 4 March; Wednesday 10 April on to Sunday 14 April, times kept.
  const auto weeks = computeFor({data}, true, XAxisType::week, start, end);
  EXPECT_EQ(weeks.minX, static_cast<double>(DateTime::local(2024, 3, 4, 12).millisecondsSinceEpoch()));
  EXPECT_EQ(weeks.maxX, static_cast<double>(DateTime::local(2024, 4, 14, 8).millisecondsSinceEpoch()));
  // Period-over-period charts and other axes keep the data's extent.
  EXPECT_EQ(computeFor({data}, true, XAxisType::date, start, end, true).minX, dayMillis(2024, 3, 13));
  EXPECT_EQ(computeFor({data}, true, XAxisType::hour, start, end).minX, dayMillis(2024, 3, 13));
}

TEST(ChartAxisScale, CategoryLabelsComeFromTheFirstSeriesRows) {
  std::vector<Json> rows;
  for (const char* c : {"Mon", "Tue"}) {
    Json r = Json::object();
    r["category"] = c;
    rows.push_back(r);
  }
  rows.push_back(Json::object());
  const auto axis = ChartAxisScale::compute({lineOf({{0, 1}, {2, 3}})}, &rows, graphXValueMapper(XAxisType::category),
                                            false, std::nullopt, std::nullopt, true, XAxisType::category);
  EXPECT_EQ(axis.categoryLabels, (std::map<int64_t, std::string>{{0, "Mon"}, {1, "Tue"}, {2, "2"}}));
  const auto reindexed = axis.copyWith({0, 1, 2}, 2.5, -0.5);
  EXPECT_EQ(reindexed.minX, -0.5);
  EXPECT_EQ(reindexed.maxY, axis.maxY);
}

}  // namespace
}  // namespace kestrun
