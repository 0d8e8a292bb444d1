// How much chrome a chart shows for its height: the thresholds at 110 and 170, the title with its value-only
// legend, the inline legend and the full legend with the rows that fit.
#include "core/graph/plot/chart_chrome_density.h"

#include <gtest/gtest.h>

#include "core/widget_spec/kestrun_variable.h"

namespace kestrun {
namespace {

using D = ChartChromeDensity;
using P = ChartLegendPlacement;

TEST(ChartChromeDensity, DensityForHeightTitleAndLegendRows) {
  struct Case {
    double height;
    bool title;
    size_t rows;
    D density;
  };
  const Case cases[] = {
      {109, false, 3, D::minimal}, {109.9, true, 1, D::minimal}, {110, false, 3, D::tight},
      {169, false, 5, D::tight},   {170, false, 1, D::compact},  {170, false, 3, D::compact},
      {250, false, 5, D::compact}, {440, true, 1, D::compact},   {440, false, 1, D::full},
      {440, false, 5, D::full},    {300, false, 2, D::full},     {300, false, 9, D::compact},
      {1000, false, 40, D::full},
  };
  for (const auto& c : cases)
    EXPECT_EQ(chartChromeDensity(c.title, c.rows, c.height), c.density)
        << c.height << " title " << c.title << " rows " << c.rows;
}

TEST(ChartChromeDensity, WhatEachLayoutShows) {
  struct Case {
    double height;
    bool title;
    bool legend;
    size_t rows;
    bool showsTitle;
    P placement;
    size_t maxRows;
    double gap;
  };
  const Case cases[] = {
      {100, true, true, 1, false, P::none, 0, 0},                      // plot only, even with a title
      {150, true, true, 1, true, P::valueOnlyBesideTitle, 0, 0},       // tight: title and the average
      {150, false, true, 3, false, P::none, 0, 0},                     // tight: never a legend below
      {250, false, true, 5, false, P::inlineBelow, 0, 4},              // compact
      {250, true, true, 1, true, P::valueOnlyBesideTitle, 0, 0},       // compact with a title, one series
      {440, false, true, 5, false, P::richBelow, 7, 8},                // full: up to 7 rows fit
      {440, true, false, 5, true, P::none, 0, 0},                      // legend off
  };
  for (const auto& c : cases) {
    const auto layout = chartChromeLayout(c.title, c.legend, c.rows, c.height);
    EXPECT_EQ(layout.showTitle, c.showsTitle) << c.height;
    EXPECT_EQ(layout.legend, c.placement) << c.height;
    EXPECT_EQ(layout.richLegendMaxRows, c.maxRows) << c.height;
    EXPECT_EQ(layout.legendGap, c.gap) << c.height;
  }
}

TEST(ChartChromeDensity, HeightsAndRowCounts) {
  EXPECT_EQ(chartLayoutHeight(std::nullopt), 300);
  EXPECT_EQ(chartLayoutHeight(std::numeric_limits<double>::infinity()), 300);
  EXPECT_EQ(chartLayoutHeight(180), 180);

  // clamp(h / 2, 72, 400) - 30, in rows of 24, at least one.
  EXPECT_EQ(legendRowsForHeight(0), 1u);
  EXPECT_EQ(legendRowsForHeight(170), 2u);
  EXPECT_EQ(legendRowsForHeight(252), 4u);
  EXPECT_EQ(legendRowsForHeight(5000), 15u);

  KestrunVariable line;
  line.type = GraphType::line;
  KestrunVariable stack;
  stack.type = GraphType::stackedBar;
  stack.children = {line, line, line};
  KestrunVariable childless;
  childless.type = GraphType::stackedBar;
  EXPECT_EQ(legendRowCount({line, stack, childless}), 5u);
  EXPECT_EQ(legendRowCount({}), 0u);
}

}  // namespace
}  // namespace kestrun
