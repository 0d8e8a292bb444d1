#include "core/graph/plot/chart_tooltip_content.h"

#include <gtest/gtest.h>

#include "chart_engine_support.h"
#include "core/ui_rules/color_utils.h"
#include "core/ui_rules/value_formatters.h"
#include "support/temp_env.h"

namespace kestrun {
namespace {

using chart_engine_test::FakeThemeColors;
using chart_engine_test::row;
using chart_engine_test::variable;

std::string formatted(const std::string& metric, double v) { return attemptToFormatVariableData(metric, Json(v)); }

// A chart of processed series and everything the card reads of it.
struct TooltipChart {
  GraphConfiguration config = [] {
    GraphConfiguration c;
    c.xAxisType = XAxisType::record;
    return c;
  }();
  std::vector<KestrunVariableWithData> series;
  std::vector<PlottedRows> plotted;
  std::vector<double> reindexed;
  bool barsReindexed = false;
  FakeThemeColors colors{Brightness::light, "training.heart_rate", 0xFFAA0000};

  void add(const KestrunVariable& v, std::vector<Json> rows) {
    KestrunVariableWithData s;
    s.variable = v;
    s.data = rows;
    s.seriesData = std::move(rows);
    plotted.push_back(PlottedRows::of(s.seriesData, graphXValueMapper(config.xAxisType), config.xAxisType));
    series.push_back(std::move(s));
  }
  std::optional<ChartTooltipData> at(std::optional<double> x) const {
    return buildChartTooltip({config, series, plotted, series, std::nullopt, reindexed, barsReindexed, colors}, x);
  }
};

TEST(ChartTooltipContent, RowsMatchWithinAThousandth) {
  TooltipChart chart;
  const auto v = variable("training.distance", GraphType::bar);
  chart.add(v, {row("index", 0, v, 5), row("index", 1, v, 6)});
  EXPECT_FALSE(chart.at(std::nullopt));
  ASSERT_TRUE(chart.at(0.0005));
  EXPECT_EQ(chart.at(0.0005)->entries[0].value, formatted("training.distance", 5));
  EXPECT_FALSE(chart.at(0.001));
  EXPECT_FALSE(chart.at(-0.001));
  EXPECT_EQ(chart.at(1.0)->title, "2");  // the record axis counts rows from 1
  EXPECT_EQ(chart.at(1.0)->entries[0].icon, kChartGlyphBar);
  EXPECT_EQ(chart.at(1.0)->cardStyle, ChartTooltipCardStyle::standard);

  // Re-indexed bars: the real x of the slot under the cursor, rounded and clamped.
  TooltipChart slots;
  slots.config.xAxisType = XAxisType::week;
  std::vector<Json> rows;
  for (int w = 0; w < 5; ++w) {
    rows.push_back(row("week", DateTime::local(2024, 3, 4 + 7 * w).toIso8601String(), v, w));
    slots.reindexed.push_back(static_cast<double>(DateTime::local(2024, 3, 4 + 7 * w).millisecondsSinceEpoch()));
  }
  slots.add(v, rows);
  slots.barsReindexed = true;
  EXPECT_EQ(slots.at(2.6)->entries[0].value, formatted("training.distance", 3));
  EXPECT_EQ(slots.at(7)->entries[0].value, formatted("training.distance", 4));
  EXPECT_EQ(slots.at(2.6)->title, "W13");
}

TEST(ChartTooltipContent, EntriesPerSeriesKind) {
  TooltipChart chart;
  auto hr = variable("training.heart_rate", GraphType::line, "hr");
  hr.color = 0xFF00FF00;
  auto range = variable("training.speed", GraphType::range, "band");
  range.name = "Speed";
  auto low = variable("training.speed_min", GraphType::line, "lo");
  low.position = 0;
  auto high = variable("training.speed_max", GraphType::line, "hi");
  high.position = 1;
  range.children = {high, low};
  auto stacked = variable("", GraphType::stackedBar100, "st");
  auto c1 = variable("training.a", GraphType::line, "c1");
  c1.position = 1;
  c1.color = 0xFF0000FF;
  auto c2 = variable("training.b", GraphType::line, "c2");
  c2.position = 0;
  stacked.children = {c1, c2};

  chart.add(hr, {row("index", 0, hr, 140)});
  Json bandRow = Json::object();
  bandRow["index"] = 0;
  bandRow["hi"] = 4.5;  // the low child has no value
  chart.add(range, {bandRow});
  Json stackRow = Json::object();
  stackRow["index"] = 0;
  stackRow["c1"] = 3;
  stackRow["c2"] = 1;
  chart.add(stacked, {stackRow});

  const auto card = chart.at(0);
  ASSERT_TRUE(card);
  ASSERT_EQ(card->entries.size(), 4u);
  // Entry colours are the drawn colours: the theme's colour for the heart rate, not the series' own.
  EXPECT_EQ(card->entries[0], (ChartTooltipEntry{"training.heart_rate", formatted("training.heart_rate", 140),
                                                 0xFFAA0000, kChartGlyphLine, std::nullopt}));
  EXPECT_EQ(card->entries[1].label, "Speed");
  EXPECT_EQ(card->entries[1].value, "-");
  EXPECT_EQ(card->entries[1].secondValue, formatted("training.speed", 4.5));
  EXPECT_EQ(card->entries[1].icon, kChartGlyphArea);
  // Stacked children by position, with their raw values, in their own adapted colours.
  EXPECT_EQ(card->entries[2].label, "training.b");
  EXPECT_EQ(card->entries[3].value, formatted("training.a", 3));
  EXPECT_EQ(card->entries[3].color, adaptSeriesColorToBrightness(0xFF0000FF, Brightness::light));
  EXPECT_EQ(card->entries[3].icon, kChartGlyphStackedBar);
  EXPECT_FALSE(card->footer);
}

TEST(ChartTooltipContent, DifferenceFooterComparesTwoSeries) {
  auto cardFor = [](double first, double second, std::vector<std::string> keys = {}, bool rightAxis = false) {
    TooltipChart chart;
    chart.config.fillBetweenPeriodOverPeriod = true;
    chart.config.differenceSeriesKeys = std::move(keys);
    auto a = variable("training.power", GraphType::line, "a");
    a.color = 0xFF111111;
    auto b = variable("training.power", GraphType::line, "b");
    b.color = 0xFF222222;
    if (rightAxis) b.yAxisSide = YAxisSide::right;
    chart.add(a, {row("index", 0, a, first)});
    chart.add(b, {row("index", 0, b, second)});
    return chart.at(0);
  };
  const Argb colorA = adaptSeriesColorToBrightness(0xFF111111, Brightness::light);
  const Argb colorB = adaptSeriesColorToBrightness(0xFF222222, Brightness::light);
  EXPECT_EQ(cardFor(12, 9)->footer, (ChartTooltipFooter{formatted("training.power", 3), colorA, kChartGlyphHigher}));
  EXPECT_EQ(cardFor(9, 12)->footer, (ChartTooltipFooter{formatted("training.power", 3), colorB, kChartGlyphLower}));
  EXPECT_EQ(cardFor(9, 9)->footer, (ChartTooltipFooter{formatted("training.power", 0), colorB, std::nullopt}));
  EXPECT_EQ(cardFor(12, 9, {"b", "a"})->footer->icon, kChartGlyphLower);
  EXPECT_FALSE(cardFor(12, 9, {"a", "missing"})->footer);
  EXPECT_FALSE(cardFor(12, 9, {}, true)->footer);

  EXPECT_EQ(resolveDifferencePairIndices({{"a", false}}, {}), std::nullopt);
  EXPECT_EQ(resolveDifferencePairIndices({{"a", false}, {"b", false}, {"c", false}}, {"c", "a"}), (std::pair<size_t, size_t>{2, 0}));
  EXPECT_EQ(resolveDifferencePairIndices({{"a", false}, {"b", false}}, {"a", "a"}), std::nullopt);
  EXPECT_EQ(resolveDifferencePairIndices({{"a", false}, {"b", false}}, {"a"}), (std::pair<size_t, size_t>{0, 1}));
  EXPECT_EQ(buildDifferenceFooter({}), std::nullopt);
}

TEST(ChartTooltipContent, TitlesAndTagsOfTheX) {
  test::ScopedTimeZone zone("Europe/Helsinki");
  TooltipChart chart;
  chart.config.xAxisType = XAxisType::date;
  const auto v = variable("training.distance");
  Json day = row("date", DateTime::local(2024, 3, 5).toIso8601String(), v, 5000);
  day["_tagObjects"] = Json::array({Json{{"customName", "race"}, {"color", "#808080"}}});
  chart.add(v, {day});
  const double x = static_cast<double>(DateTime::local(2024, 3, 5).millisecondsSinceEpoch());
  EXPECT_EQ(chart.at(x)->title, "Mar 5, 2024");
  EXPECT_TRUE(chart.at(x)->tags.empty());
  chart.config.showTags = true;
  EXPECT_EQ(chart.at(x)->tags, (std::vector<ChartTooltipTag>{{"race", 0xFF808080}}));

  // A category chart finds each row at its position and titles it with its category.
  TooltipChart categories;
  categories.config.xAxisType = XAxisType::category;
  categories.config.xAxis = "training.type";
  categories.add(v, {row("category", "bike", v, 1), row("category", "run", v, 2)});
  EXPECT_EQ(categories.at(1)->entries[0].value, formatted("training.distance", 2));
  EXPECT_EQ(categories.at(1)->title, "run");
}

TEST(ChartTooltipContent, BinarySearchFindsTheRowTheScanFinds) {
  // Sorted and shuffled x values with repeats and near neighbours: both searches answer the same first row.
  std::vector<double> sorted{0, 0.0004, 1, 1, 1.0009, 2.5, 3, 3.0011, 10};
  for (double target : {0.0, 0.0003, 1.0, 1.0005, 1.0009, 2.4995, 3.0005, 3.001, 9.9991, 11.0, -1.0}) {
    PlottedRows ascending{sorted, true};
    PlottedRows scanned{sorted, false};
    TooltipChart a, b;
    const auto v = variable("m");
    std::vector<Json> rows;
    for (size_t i = 0; i < sorted.size(); ++i) rows.push_back(row("index", static_cast<int64_t>(i), v, static_cast<double>(i)));
    a.add(v, rows);
    a.plotted[0] = ascending;
    b.add(v, rows);
    b.plotted[0] = scanned;
    EXPECT_EQ(a.at(target), b.at(target)) << target;
  }
}

}  // namespace
}  // namespace kestrun
