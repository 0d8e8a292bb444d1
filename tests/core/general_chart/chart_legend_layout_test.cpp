// The legends' sums: statistic columns at widths 299/300, the "+N more" row under a row limit, the inline
// names that fit, the glyph of each graph type and the short number form.
#include "core/graph/plot/chart_legend_layout.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace kestrun {
namespace {

TEST(ChartLegendLayout, StatisticColumnsAndTheirWidth) {
  using Cols = std::vector<std::string>;
  EXPECT_EQ(legendStatColumns(299), Cols{"avg"});
  EXPECT_EQ(legendStatColumns(300), (Cols{"min", "avg", "max"}));
  EXPECT_EQ(legendStatColumns(std::nullopt), (Cols{"min", "avg", "max"}));
  EXPECT_EQ(legendStatColumnWidth(200, 1), 68);  // 114 clamped
  EXPECT_EQ(legendStatColumnWidth(300, 3), 68);
  EXPECT_DOUBLE_EQ(legendStatColumnWidth(260, 3), 58);
  EXPECT_EQ(legendStatColumnWidth(50, 1), 0);
  EXPECT_EQ(legendStatColumnWidth(std::nullopt, 3), 68);
}

TEST(ChartLegendLayout, RowLimitEndsWithACountOfTheRest) {
  struct Case {
    size_t rows;
    std::optional<size_t> maxRows;
    size_t shown, more;
  };
  for (const Case& c : {Case{5, 3, 2, 3}, Case{2, 1, 0, 2}, Case{5, 5, 5, 0}, Case{5, 9, 5, 0},
                        Case{5, std::nullopt, 5, 0}, Case{0, 3, 0, 0}}) {
    const auto r = legendRowsShown(c.rows, c.maxRows);
    EXPECT_EQ(r.seriesRows, c.shown) << c.rows;
    EXPECT_EQ(r.moreCount, c.more) << c.rows;
  }
  EXPECT_EQ(legendMoreText(3), "+3 more");
}

TEST(ChartLegendLayout, InlineNamesThatFitKeepRoomForTheCount) {
  const auto countWidth = [](size_t) { return 16.0; };
  // Names of 60: entries end at 78, 166, 254, 342; "+N" needs 26 while rows remain.
  const std::vector<double> four{60, 60, 60, 60};
  EXPECT_EQ(inlineLegendEntriesThatFit(four, 200, countWidth), 2u);  // 166 + 26 fits, 254 + 26 does not
  EXPECT_EQ(inlineLegendEntriesThatFit(four, 342, countWidth), 4u);  // the last needs no reserve
  EXPECT_EQ(inlineLegendEntriesThatFit(four, 100, countWidth), 0u);  // 78 + 26 > 100
  EXPECT_EQ(inlineLegendEntriesThatFit(four, std::nullopt, countWidth), 4u);
  EXPECT_EQ(inlineLegendEntriesThatFit({}, 100, countWidth), 0u);
}

TEST(ChartLegendLayout, GlyphOfEachGraphType) {
  struct Case {
    GraphType type;
    LegendGlyph glyph;
  };
  for (const Case& c : {Case{GraphType::line, LegendGlyph::line}, Case{GraphType::smoothLine, LegendGlyph::smoothLine},
                        Case{GraphType::bar, LegendGlyph::bar}, Case{GraphType::stackedBar100, LegendGlyph::bar},
                        Case{GraphType::area, LegendGlyph::area}, Case{GraphType::stackedArea, LegendGlyph::area},
                        Case{GraphType::point, LegendGlyph::point}, Case{GraphType::range, LegendGlyph::range}}) {
    EXPECT_EQ(legendGlyphFor(c.type), c.glyph);
  }
}

TEST(ChartLegendLayout, ShortNumberFormInTheLocale) {
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  struct Case {
    double value;
    const char* text;
  };
  for (const Case& c : {Case{1234.567, "1,235"}, Case{12.345, "12.3"}, Case{0.5, "0.50"}, Case{-150.4, "-150"},
                        Case{-10, "-10.0"}, Case{99.99, "100.0"}, Case{1'234'567.8, "1,234,568"}}) {
    EXPECT_EQ(formatLegendNumber(c.value, english), c.text) << c.value;
  }
  EXPECT_EQ(formatLegendNumber(1234.567, QLocale(QLocale::German, QLocale::Germany)), "1.235");
  EXPECT_EQ(formatLegendNumber(0.5, QLocale(QLocale::German, QLocale::Germany)), "0,50");
}

TEST(ChartLegendLayout, RowsOfCompositeSeriesAndTheirStatistics) {
  auto var = [](const char* metric, GraphType type) {
    KestrunVariable v;
    v.metric = metric;
    v.type = type;
    v.calculationType = CalculationType::sum;
    return v;
  };
  KestrunVariableWithData zones;
  zones.variable = var("training.zones", GraphType::stackedBar);
  for (const char* child : {"training.z1", "training.z2", "training.z3"})
    zones.variable.children.push_back(var(child, GraphType::bar));
  zones.childMetricStatistics = std::map<std::string, MetricStatistics>{
      {kestrunVariableSeriesValueKey(zones.variable.children[0], true), MetricStatistics{Number(5.0), Number(1), Number(9)}}};
  for (double v : {-4.0, -2.5, -7.0}) {
    Json row = Json::object();
    row["training.z2.sum"] = v;
    row["training.z3.sum"] = "n/a";
    zones.seriesData.push_back(row);
  }
  KestrunVariableWithData plain;
  plain.variable = var("training.distance", GraphType::stackedBar);  // composite without children: one row
  const std::vector<KestrunVariableWithData> series{zones, plain};  // the rows point into it
  const auto rows = flattenLegendRows(series);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].variable.metric, "training.z1");
  EXPECT_EQ(rows[3].variable.metric, "training.distance");

  const auto first = legendRowStatistics(rows[0]);  // from the parent's per-child map
  EXPECT_EQ(first.average, Number(5.0));
  const auto second = legendRowStatistics(rows[1]);  // computed: all negative, the least negative is max
  EXPECT_EQ(second.max->toDouble(), -2.5);
  EXPECT_EQ(second.min->toDouble(), -7.0);
  EXPECT_NEAR(second.average->toDouble(), -4.5, 1e-9);
  const auto third = legendRowStatistics(rows[2]);  // no numbers: zeros
  EXPECT_EQ(third.min->toDouble(), 0);
  EXPECT_EQ(third.max->toDouble(), 0);
  EXPECT_EQ(legendValueText("training.z1", std::nullopt), "N/A");
}

}  // namespace
}  // namespace kestrun
