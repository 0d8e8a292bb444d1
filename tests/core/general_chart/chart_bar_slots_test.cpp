// Bars on date-like axes moved onto slots: lines meet the bar centres, empty slots keep the spacing, and
// the real x behind a slot is what leaves the chart (and what arrives from the hover bus).
#include "core/graph/plot/chart_bar_slots.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/graph/plot/chart_hover_controller.h"
#include "core/kernel/date_time.h"

namespace kestrun {
namespace {

double mondayMs(int week) {  // Mondays from 2024-01-01
  return static_cast<double>(DateTime::local(2024, 1, 1 + 7 * week).millisecondsSinceEpoch());
}

BarGroup barAt(double x, double value, double width = 10, Argb color = 0xFF2563EBu) {
  return {static_cast<int64_t>(x), {BarRod{0, value, color, width, {}}}, 2, {}};
}

// A week chart: bars for weeks 0, 1 and 3 (week 2 without a bar), a line over weeks 0..3 with a gap at 1.
struct WeekChart {
  ChartSeriesBundle lines{ChartBundleKind::line};
  ChartSeriesBundle bars{ChartBundleKind::bar};
  WeekChart() {
    bars.barGroups = {barAt(mondayMs(0), 30), barAt(mondayMs(1), 42), barAt(mondayMs(3), 25)};
    ChartLineSeries line;
    line.points = {{mondayMs(0), 150}, {mondayMs(1), NAN}, {mondayMs(2), 148}, {mondayMs(3), 141}};
    lines.lines = {line};
    lines.meta = {{"Heart rate", false, "hr"}};
  }
};

TEST(ChartBarSlots, BarsAndLinesOfAWeekChartShareSlotsWithTransparentPlaceholders) {
  const WeekChart chart;
  const auto moved = reindexForBars(chart.lines, chart.bars);

  ASSERT_EQ(moved.slotXs, (std::vector<double>{mondayMs(0), mondayMs(1), mondayMs(2), mondayMs(3)}));
  ASSERT_EQ(moved.bars.barGroups.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(moved.bars.barGroups[i].x, static_cast<int64_t>(i));
  EXPECT_EQ(moved.bars.barGroups[1].rods[0].toY, 42);
  // The missing week: one transparent rod from 0 to 0 as wide as the first group.
  const BarGroup& placeholder = moved.bars.barGroups[2];
  ASSERT_EQ(placeholder.rods.size(), 1u);
  EXPECT_EQ(placeholder.rods[0].color, kChartTransparent);
  EXPECT_EQ(placeholder.rods[0].fromY, 0);
  EXPECT_EQ(placeholder.rods[0].toY, 0);
  EXPECT_EQ(placeholder.rods[0].width, 10);
  EXPECT_TRUE(placeholder.showingTooltipIndicators.empty());

  const auto& points = moved.lines.lines[0].points;
  EXPECT_EQ(points[0].x, 0);
  EXPECT_EQ(points[2].x, 2);
  EXPECT_EQ(points[3].x, 3);
  EXPECT_TRUE(std::isnan(points[1].y));  // the gap stays a gap, on its slot
  EXPECT_EQ(moved.lines.meta, chart.lines.meta);
  // The inputs are untouched.
  EXPECT_EQ(chart.bars.barGroups[2].x, static_cast<int64_t>(mondayMs(3)));

  ChartAxisConfig axis;
  axis.minX = mondayMs(0);
  axis.maxX = mondayMs(3);
  axis.maxY = 50;
  const auto slotted = axisForSlots(axis, moved.slotXs.size());
  EXPECT_EQ(slotted.minX, -0.5);
  EXPECT_EQ(slotted.maxX, 3.5);
  EXPECT_EQ(slotted.xTicks, (std::vector<double>{0, 1, 2, 3}));
  EXPECT_EQ(slotted.maxY, 50);
  EXPECT_EQ(axisForSlots(axis, 0), axis);
}

TEST(ChartBarSlots, PlaceholderWidthAndCollisions) {
  // Two rods of 6 with a space of 2 make a placeholder 14 wide; the later group of one slot wins.
  ChartSeriesBundle bars{ChartBundleKind::bar};
  BarGroup pair{0, {BarRod{0, 1, 0xFF000000u, 6, {}}, BarRod{0, 2, 0xFF000000u, 6, {}}}, 2, {}};
  bars.barGroups = {pair, barAt(0, 5), barAt(20, 3)};
  ChartSeriesBundle lines{ChartBundleKind::line};
  ChartLineSeries line;
  line.points = {{10, 1}};
  lines.lines = {line};
  const auto moved = reindexForBars(lines, bars);
  ASSERT_EQ(moved.bars.barGroups.size(), 3u);
  EXPECT_EQ(moved.bars.barGroups[0].rods.size(), 1u);
  EXPECT_EQ(moved.bars.barGroups[0].rods[0].toY, 5);
  EXPECT_EQ(moved.bars.barGroups[1].rods[0].width, 14);

  // Groups without rods do not set the width: 8.
  ChartSeriesBundle empty{ChartBundleKind::bar};
  empty.barGroups = {BarGroup{0, {}, 2, {}}};
  EXPECT_EQ(reindexForBars(lines, empty).bars.barGroups[1].rods[0].width, 8);
}

TEST(ChartBarSlots, RealXOfTheSlotUnderTheCursor) {
  const std::vector<double> five{100, 200, 300, 400, 500};
  struct Case {
    double slot;
    std::optional<double> real;
  };
  for (const Case& c : {Case{2.6, 400}, Case{2.4, 300}, Case{0, 100}, Case{-0.7, 100}, Case{9, 500}, Case{NAN, {}}}) {
    EXPECT_EQ(realXOfSlot(five, c.slot), c.real) << c.slot;
  }
  EXPECT_EQ(realXOfSlot({}, 1), std::nullopt);
}

TEST(ChartBarSlots, AnArrivingInstantLandsOnTheSlotWhosePeriodHoldsIt) {
  const std::vector<double> weeks{mondayMs(0), mondayMs(1), mondayMs(3)};
  const double day = 86'400'000;
  struct Case {
    double instant;
    double slot;
  };
  for (const Case& c : {Case{mondayMs(0) - day, 0}, Case{mondayMs(0), 0}, Case{mondayMs(1) + 2 * day, 1},
                        Case{mondayMs(2) + day, 1}, Case{mondayMs(3), 2}, Case{mondayMs(9), 2}}) {
    EXPECT_EQ(slotOfRealX(weeks, c.instant), c.slot) << c.instant;
  }
  EXPECT_EQ(slotOfRealX({}, 5), 0);
}

TEST(ChartBarSlots, TheHoverBusMovesASlottedCursorToTheWeekOfTheInstant) {
  const auto moved = reindexForBars(WeekChart().lines, WeekChart().bars);
  ChartHoverController hover({0, 1, 2, 3});
  hover.setDomainToX(slotDomainMapping(moved.slotXs));
  // Wednesday of week 2 (a week without a bar) puts the cursor on that week's slot, not on the last one.
  hover.showAtDomainValue(DateTime::local(2024, 1, 17, 14));
  EXPECT_EQ(hover.highlightX(), 2.0);
  hover.showAtDomainValue(DateTime::local(2024, 1, 2));
  EXPECT_EQ(hover.highlightX(), 0.0);
  // And what the chart publishes for its slot is that week's Monday.
  EXPECT_EQ(realXOfSlot(moved.slotXs, *hover.highlightX()), mondayMs(0));
}

}  // namespace
}  // namespace kestrun
