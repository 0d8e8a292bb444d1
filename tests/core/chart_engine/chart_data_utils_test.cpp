#include "core/graph/plot/chart_data_utils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <tuple>

#include "chart_engine_support.h"
#include "support/temp_env.h"

namespace kestrun {
namespace {

using chart_engine_test::row;
using chart_engine_test::variable;

TEST(ChartDataUtils, XValuesCoercePerAxis) {
  const DateTime t = DateTime::local(2024, 3, 5, 10);
  const double ms = static_cast<double>(t.millisecondsSinceEpoch());
  struct Case {
    ChartXValue value;
    std::optional<XAxisType> axis;
    double expected;
  };
  const Case cases[] = {
      {std::string("Mon"), XAxisType::category, 0}, {t, XAxisType::date, ms},        {int64_t{3}, XAxisType::record, 3},
      {2.5, XAxisType::record, 2.5},                 {t, std::nullopt, ms},           {t, XAxisType::category, 0},
      {std::monostate{}, XAxisType::date, 0},        {int64_t{7}, XAxisType::category, 7},
  };
  for (const auto& c : cases) EXPECT_EQ(coerceChartX(c.value, c.axis), c.expected);
  // The time mappers read texts and fall back to the clock.
  FakeClock clock(DateTime::local(2030, 1, 1));
  const auto mapper = graphXValueMapper(XAxisType::minute, clock);
  Json r = Json::object();
  r["time"] = t.toIso8601String();
  EXPECT_EQ(mapper(r, 0), ChartXValue(t));
  EXPECT_EQ(mapper(Json::object(), 0), ChartXValue(clock.now()));
  r["time"] = "not a time";
  EXPECT_EQ(mapper(r, 0), ChartXValue(clock.now()));
  const auto records = graphXValueMapper(XAxisType::record);
  r["index"] = 4.7;
  EXPECT_EQ(records(r, 9), ChartXValue(int64_t{4}));
  EXPECT_EQ(records(Json::object(), 9), ChartXValue(int64_t{9}));
}

TEST(ChartDataUtils, TimeTextsReadAsTheirInstantsAcrossDaylightSavingChanges) {
  // Every half hour over both changes of 2024 in Helsinki (a skipped and a repeated hour among them), read
  // by one mapper for three series, the last with a few rows out of order: always the parser's instant.
  test::ScopedTimeZone zone("Europe/Helsinki");
  std::vector<std::string> texts;
  for (const auto& [y, m, d] : {std::tuple{2024, 3, 30}, std::tuple{2024, 10, 26}})
    for (int slot = 0; slot < 3 * 48; ++slot) {
      const DateTime day = DateTime::local(y, m, d + slot / 48, 12);
      char text[32];
      std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", day.year(), day.month(), day.day(),
                    slot % 48 / 2, slot % 2 * 30, slot % 7, slot % 1000);
      texts.push_back(text);
    }
  const auto mapper = graphXValueMapper(XAxisType::minute);
  for (int series = 0; series < 3; ++series) {
    std::vector<std::string> order = texts;
    if (series == 2) std::swap(order[10], order[200]);
    for (const auto& text : order) {
      Json r = Json::object();
      r["time"] = text;
      ASSERT_EQ(mapper(r, 0), ChartXValue(*DateTime::tryParse(text))) << text << " in series " << series;
    }
  }
}

TEST(ChartDataUtils, PointsSkipRowsWithoutAFiniteValue) {
  const auto v = variable("training.distance");
  const std::vector<Json> rows{row("index", 0, v, 1), row("index", 1, v, nullptr), row("index", 2, v, 3),
                               row("index", 3, v, "7")};
  EXPECT_EQ(buildPlotPoints(rows, graphXValueMapper(XAxisType::record), "training.distance.sum", XAxisType::record),
            (std::vector<PlotPoint>{{0, 1}, {2, 3}}));
  EXPECT_EQ(extractChartYValue(rows[0], v), 1.0);
  EXPECT_EQ(extractChartYValue(rows[3], v), std::nullopt);
  EXPECT_EQ(extractChartNumericValue(Json(std::numeric_limits<double>::infinity())), std::nullopt);
  const auto plotted = PlottedRows::of(rows, graphXValueMapper(XAxisType::record), XAxisType::record);
  EXPECT_EQ(plotted.xs, (std::vector<double>{0, 1, 2, 3}));
  EXPECT_TRUE(plotted.ascending);
}

TEST(ChartDataUtils, StackedSharesAndLimitColours) {
  const auto shares = normalizeStackedValuesTo100({{1, 0}, {3, 0}}, {10, 11});
  EXPECT_EQ(shares.at(10), (std::vector<double>{25, 75}));
  EXPECT_EQ(shares.at(11), (std::vector<double>{0, 0}));
  EXPECT_EQ(normalizeStackedValuesTo100({{1, std::nullopt}, {1}}, {5, 6}).at(6), (std::vector<double>{0, 0}));

  auto v = variable("training.heart_rate");
  v.limits = {GraphLimit{"b", 150, 0xFF800000, LimitType::moreThan}, GraphLimit{"a", 100, 0xFFFF0000, LimitType::moreThan}};
  auto colourAt = [&](double y) { return resolveChartPointColor(row("index", 0, v, y), v, 0xFF00FF00); };
  EXPECT_EQ(colourAt(120), 0xFFFF0000u);
  EXPECT_EQ(colourAt(160), 0xFF800000u);
  EXPECT_EQ(colourAt(90), 0xFF00FF00u);
  v.limits.push_back(GraphLimit{"c", 50, 0xFF0000FF, LimitType::lessThan});
  EXPECT_EQ(colourAt(40), 0xFF0000FFu);
  EXPECT_EQ(resolveChartPointColor(row("index", 0, v, nullptr), v, 0xFF00FF00), 0xFF00FF00u);
}

TEST(ChartDataUtils, GapsSplitLinesIntoRuns) {
  const PlotPoint gap = PlotPoint::gap(), p1{0, 1}, p2{1, 2}, p3{2, 3};
  EXPECT_EQ(splitPlotPointsByNulls({gap, p1, p2, gap, gap, p3, gap}),
            (std::vector<std::vector<PlotPoint>>{{p1, p2}, {p3}}));
  EXPECT_TRUE(splitPlotPointsByNulls({gap, gap}).empty());
  EXPECT_TRUE(canDrawBetweenBars({p1, p2}, {p2, p3}));
  EXPECT_FALSE(canDrawBetweenBars({p1, gap, p3}, {p2, p3}));
  EXPECT_FALSE(canDrawBetweenBars({}, {p2}));
  std::vector<ChartLineSeries> lines(3);
  lines[0].points = {p1, p2};
  lines[1].points = {p2, p3};
  lines[2].points = {p1, gap, p3};
  const auto kept = filterDrawableBetweenBars({{0, 1, 0, {}}, {0, 2, 0, {}}, {0, 3, 0, {}}, {-1, 0, 0, {}}}, lines);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].to, 1);
}

TEST(ChartDataUtils, BetweenFillsShowWhichLineIsAbove) {
  const Argb a = 0xFFFF0000, b = 0xFF0000FF;
  const Argb up = withAlpha(a, 0.3), down = withAlpha(b, 0.3), clear = withAlpha(a, 0);
  // A rises through B at x = 5.
  const auto crossing = directionalBetweenBarsGradient(a, b, {{0, 0}, {10, 10}}, {{0, 5}, {10, 5}});
  ASSERT_TRUE(crossing);
  EXPECT_EQ(crossing->colors, (std::vector<Argb>{down, down, up, up}));
  EXPECT_EQ(crossing->stops, (std::vector<double>{0, 0.5, 0.5, 1}));
  // B covers only the second half: the first half is clear.
  const auto half = directionalBetweenBarsGradient(a, b, {{0, 10}, {10, 10}}, {{5, 0}, {10, 0}});
  ASSERT_TRUE(half);
  EXPECT_EQ(half->colors, (std::vector<Argb>{clear, clear, up, up}));
  EXPECT_EQ(half->stops, (std::vector<double>{0, 0.5, 0.5, 1}));
  EXPECT_FALSE(directionalBetweenBarsGradient(a, b, {{0, 1}, {1, 1}}, {{2, 1}, {3, 1}}));
  // A's first overlapping value cannot be interpolated (a gap follows it).
  EXPECT_FALSE(directionalBetweenBarsGradient(a, b, {{0, 1}, PlotPoint::gap(), {10, 2}, {20, 3}}, {{0, 1}, {20, 1}}));
  EXPECT_TRUE(std::isnan(yAt({{0, 1}}, 0)));
  EXPECT_EQ(yAt({{0, 0}, PlotPoint::gap(), {10, 10}, {20, 20}}, 15), 15);
}

}  // namespace
}  // namespace kestrun
