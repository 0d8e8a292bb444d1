// The legends' sums: statistic columns at widths 299/300, the "+N more" row under a row limit, the inline
// names that fit, the glyph of each graph type and the short number form.
#include "core/graph/plot/chart_legend_layout.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <limits>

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

}  // namespace
}  // namespace kestrun
