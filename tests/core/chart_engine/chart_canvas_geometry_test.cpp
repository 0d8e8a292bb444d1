#include <gtest/gtest.h>

#include <cmath>

#include "core/graph/plot/axis/chart_axis_places.h"
#include "core/graph/plot/chart_line_geometry.h"
#include "support/temp_env.h"

namespace kestrun {
namespace {

double localMs(int y, int m, int d, int h = 0) {
  return static_cast<double>(DateTime::local(y, m, d, h).millisecondsSinceEpoch());
}

TEST(ChartAxisPlaces, MultiplesOfTheIntervalWithinTheRange) {
  EXPECT_EQ(chartAxisPlaces(-3, 11, 5, ChartAxisPlaces::interval), (std::vector<double>{0, 5, 10}));
  EXPECT_EQ(chartAxisPlaces(0, 1, 0.25, ChartAxisPlaces::interval), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
  EXPECT_TRUE(chartAxisPlaces(0, 1, 0, ChartAxisPlaces::interval).empty());
  EXPECT_TRUE(chartAxisPlaces(2, 1, 1, ChartAxisPlaces::interval).empty());
  EXPECT_LE(chartAxisPlaces(0, 1e9, 1, ChartAxisPlaces::interval).size(), kMaxChartAxisPlaces + 1);
}

TEST(ChartAxisPlaces, TimeAxesLabelLocalCalendarPlacesInEveryZone) {
  for (const char* zone : {"UTC", "Europe/Helsinki", "America/Los_Angeles", "Asia/Kolkata"}) {
    test::ScopedTimeZone tz(zone);
    // Daily points over the spring DST change, labelled every two days: local midnights.
    const double start = localMs(2024, 3, 28), end = localMs(2024, 4, 5);
    const auto days = chartAxisPlaces(start - 3600000, end, 2 * 86'400'000.0, ChartAxisPlaces::localDays);
    ASSERT_EQ(days.size(), 5u) << zone;
    for (size_t i = 0; i < days.size(); ++i) EXPECT_EQ(days[i], localMs(2024, 3, 28 + 2 * static_cast<int>(i))) << zone;
    // Weeks on Mondays, months on their first days.
    const auto weeks = chartAxisPlaces(localMs(2024, 1, 3), localMs(2024, 2, 29), 7 * 86'400'000.0,
                                       ChartAxisPlaces::localWeeks);
    ASSERT_FALSE(weeks.empty());
    EXPECT_EQ(weeks.front(), localMs(2024, 1, 8)) << zone;
    for (double w : weeks) EXPECT_EQ(DateTime::fromMillisecondsSinceEpoch(static_cast<int64_t>(w)).weekday(), 1);
    const auto months = chartAxisPlaces(localMs(2023, 11, 15), localMs(2024, 6, 1), 60 * 86'400'000.0,
                                        ChartAxisPlaces::localMonths);
    EXPECT_EQ(months, (std::vector<double>{localMs(2023, 12, 1), localMs(2024, 2, 1), localMs(2024, 4, 1),
                                           localMs(2024, 6, 1)}))
        << zone;
    // Within a day: whole local hours.
    const auto hours = chartAxisPlaces(localMs(2024, 5, 2, 22) + 60000, localMs(2024, 5, 3, 6), 7'200'000,
                                       ChartAxisPlaces::localDays);
    EXPECT_EQ(hours.front(), localMs(2024, 5, 3, 0)) << zone;
    EXPECT_EQ(hours.back(), localMs(2024, 5, 3, 6)) << zone;
    // An interval a hair under an hour (a fifth of five hours less a second) still lands on whole hours.
    const auto ride = chartAxisPlaces(localMs(2024, 5, 3, 9), localMs(2024, 5, 3, 14) - 1000, 3'599'800,
                                      ChartAxisPlaces::localDays);
    EXPECT_EQ(ride, (std::vector<double>{localMs(2024, 5, 3, 9), localMs(2024, 5, 3, 10), localMs(2024, 5, 3, 11),
                                         localMs(2024, 5, 3, 12), localMs(2024, 5, 3, 13)}))
        << zone;
  }
}

TEST(ChartAxisPlaces, EdgeTestsMeasureFromTheFirstAndLastPlace) {
  // Places at 3 and 13 with interval 10: the minimum 1 lies 2 before the first place.
  AxisTitlePosition p{1, 14, 260, 10, 3.0, 13.0};
  EXPECT_TRUE(ChartAxisLabelAdapter::crowdsNeighbourTick(1, p));
  EXPECT_TRUE(ChartAxisLabelAdapter::crowdsNeighbourTick(14, p));
  p.firstPlace = 9.0;
  EXPECT_FALSE(ChartAxisLabelAdapter::crowdsNeighbourTick(1, p));  // 8 of 10 away
  AxisTitlePosition plain{1, 14, 260, 10};
  EXPECT_FALSE(ChartAxisLabelAdapter::crowdsNeighbourTick(1, plain));  // 9 from 10
}

TEST(ChartAxisPlaces, DefaultIntervalIsTheNearestNiceStepPerFortyPixels) {
  EXPECT_EQ(defaultChartAxisInterval(-0.5, 5.5, 200), 1);  // 6 / 5 = 1.2
  EXPECT_EQ(defaultChartAxisInterval(0, 100, 400), 10);
  EXPECT_EQ(defaultChartAxisInterval(0, 24, 400), 2.5);
  EXPECT_EQ(defaultChartAxisInterval(3, 3, 400), 1);
}

TEST(LineDecimation, KeepsFirstLowestHighestAndLastPerColumnWithTheExtremesNeighbours) {
  // Twenty points in column 0 (lowest at 6, highest at 13), one in column 1, a gap, two in column 5.
  std::vector<PlotPoint> points;
  const double ys[] = {5, 6, 5, 6, 5, 4, 1, 4, 5, 6, 5, 6, 7, 9, 7, 6, 5, 6, 5, 3};
  for (int i = 0; i < 20; ++i) points.push_back({i * 0.05, ys[i]});
  points.push_back({1.0, 5});
  points.push_back(PlotPoint::gap());
  points.push_back({5.0, 1});
  points.push_back({5.5, 2});
  const auto out = decimateLineForColumns(points, 0, 1);
  std::vector<PlotPoint> expected;
  for (size_t i : {0, 5, 6, 7, 12, 13, 14, 19, 20}) expected.push_back(points[i]);
  expected.push_back(PlotPoint::gap());
  expected.push_back(points[22]);
  expected.push_back(points[23]);
  EXPECT_EQ(out, expected);
  EXPECT_FALSE(lineNeedsDecimation(2400, 1200));
  EXPECT_TRUE(lineNeedsDecimation(2401, 1200));
}

TEST(LineDecimation, ReducesARideToAFewPointsPerColumn) {
  std::vector<PlotPoint> ride;
  for (int i = 0; i < 18000; ++i) ride.push_back({static_cast<double>(i), 200 + 80 * std::sin(i / 37.0)});
  const auto out = decimateLineForColumns(ride, 0, 1100.0 / 18000);
  EXPECT_LE(out.size(), 8u * 1101);
  EXPECT_EQ(out.front(), ride.front());
  EXPECT_EQ(out.back(), ride.back());
}

TEST(MonotoneCubic, SegmentsNeverOvershootTheirEnds) {
  const std::vector<std::vector<PlotPoint>> cases = {
      {{0, 0}, {10, 0}, {20, 100}, {30, 100}, {40, 100}},  // a step
      {{0, 50}, {1, 0}, {50, 100}, {51, 0}},                // spikes on an uneven grid
      {{0, 0}, {10, 10}, {20, 20}},                         // a straight line stays straight
  };
  for (const auto& pts : cases) {
    const auto segments = monotoneCubicSegments(pts, 0.35);
    ASSERT_EQ(segments.size(), pts.size() - 1);
    for (size_t k = 0; k < segments.size(); ++k) {
      const double lo = std::min(pts[k].y, pts[k + 1].y), hi = std::max(pts[k].y, pts[k + 1].y);
      for (const auto& c : {segments[k].control1, segments[k].control2}) {
        EXPECT_GE(c.y, lo - 1e-9);
        EXPECT_LE(c.y, hi + 1e-9);
        EXPECT_GE(c.x, pts[k].x);
        EXPECT_LE(c.x, pts[k + 1].x);
      }
    }
  }
  const auto straight = monotoneCubicSegments(cases[2], 0.35);
  EXPECT_NEAR(straight[0].control1.y, straight[0].control1.x, 1e-9);
  EXPECT_TRUE(monotoneCubicSegments({{0, 0}}, 0.35).empty());
}

}  // namespace
}  // namespace kestrun
