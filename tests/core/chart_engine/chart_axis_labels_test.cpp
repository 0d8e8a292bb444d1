#include "core/graph/plot/axis/chart_axis_label_adapter.h"

#include <gtest/gtest.h>

#include <numbers>

#include "chart_engine_support.h"
#include "core/ui_rules/value_formatters.h"
#include "support/temp_env.h"

namespace kestrun {
namespace {

using A = ChartAxisLabelAdapter;
using chart_engine_test::dayMillis;
using chart_engine_test::FixedAdvanceMeasurer;

std::vector<double> dailyValues(int y, int m, int d, int count) {
  std::vector<double> out;
  for (int i = 0; i < count; ++i) out.push_back(static_cast<double>(DateTime::local(y, m, d + i).millisecondsSinceEpoch()));
  return out;
}

ChartAxisConfig slots(int n) {
  ChartAxisConfig c;
  c.minX = -0.5;
  c.maxX = n - 0.5;
  return c;
}

TEST(ChartAxisLabels, DailyBarsThinToAStride) {
  test::ScopedTimeZone zone("Europe/Helsinki");
  const ChartAxisConfig axis = slots(30);
  const auto withinYear = dailyValues(2024, 5, 1, 30);
  EXPECT_EQ(A::bottomAxisLayout(400.0, axis, withinYear, XAxisType::date), (BottomAxisLayout{30, 5, 34, false, 6}));
  const auto acrossYears = dailyValues(2024, 12, 20, 30);
  EXPECT_EQ(A::bottomAxisLayout(400.0, axis, acrossYears, XAxisType::date), (BottomAxisLayout{30, 3, 64, true, 10}));
  // Unknown width counts as 360 pixels.
  EXPECT_EQ(A::bottomAxisLayout(std::nullopt, axis, withinYear, XAxisType::date).maxLabels, 5);

  FixedAdvanceMeasurer measurer;
  const auto titles = A::buildTitles({.availableWidth = 400.0, .axis = axis, .reindexedXValues = withinYear,
                                      .measurer = measurer, .xAxisType = XAxisType::date});
  EXPECT_EQ(titles.bottom.interval, 6);
  EXPECT_EQ(titles.bottom.reservedSize, 34);
  const AxisTitlePosition position{-0.5, 29.5, 352, 6};
  for (int slot : {0, 6, 12, 18, 29}) {
    const auto label = titles.bottom.label(slot, position);
    ASSERT_TRUE(label) << slot;
    EXPECT_TRUE(label->fitInside);
    EXPECT_EQ(label->angle, 0);
  }
  EXPECT_EQ(titles.bottom.label(0, position)->text, "May 1");
  for (int slot : {7, 24, -1, 30}) EXPECT_FALSE(titles.bottom.label(slot, position)) << slot;

  const auto twoYears = A::buildTitles({.availableWidth = 400.0, .axis = axis, .reindexedXValues = acrossYears,
                                        .measurer = measurer, .xAxisType = XAxisType::date});
  const auto slanted = twoYears.bottom.label(0, position);
  ASSERT_TRUE(slanted);
  EXPECT_EQ(slanted->text, "Dec 20, 2024");
  EXPECT_DOUBLE_EQ(slanted->angle, -std::numbers::pi / 4);
  EXPECT_FALSE(slanted->fitInside);
  EXPECT_EQ(slanted->offsetDown, 20);
}

TEST(ChartAxisLabels, BottomLabelWidthsByAxisType) {
  ChartAxisConfig categories;
  categories.categoryLabels = {{0, "ab"}, {1, "c"}};
  EXPECT_EQ(A::approxBottomLabelWidth(categories, XAxisType::category, false), 24);
  categories.categoryLabels[2] = std::string(20, 'x');
  EXPECT_EQ(A::approxBottomLabelWidth(categories, XAxisType::category, false), 72);
  EXPECT_EQ(A::approxBottomLabelWidth({}, XAxisType::category, false), 48);
  for (auto [axis, width] : {std::pair{XAxisType::minute, 44.0}, std::pair{XAxisType::week, 72.0},
                             std::pair{XAxisType::record, 20.0}, std::pair{XAxisType::date, 92.0}})
    EXPECT_EQ(A::approxBottomLabelWidth({}, axis, false), width);
  EXPECT_EQ(A::bottomLabelMaxCount(1000.0, 20), 7);
  EXPECT_EQ(A::bottomLabelMaxCount(50.0, 60), 2);
  EXPECT_EQ(A::bottomLabelStride(1, 5), 1);
  EXPECT_EQ(A::bottomLabelStride(11, 5), 3);
  EXPECT_EQ(A::bottomLabelInterval(60, 400, 100, 0), 25.0);  // floor(356 / 60) = 5 labels
  EXPECT_EQ(A::bottomLabelInterval(60, 400, 0, 0), std::nullopt);
  // A record axis of ten rows: labels show row numbers from 1.
  ChartAxisConfig rows;
  rows.minX = 0;
  rows.maxX = 9;
  FixedAdvanceMeasurer measurer;
  const auto titles = A::buildTitles({.availableWidth = 600.0, .axis = rows, .measurer = measurer,
                                      .xAxisType = XAxisType::record});
  EXPECT_EQ(titles.bottom.label(0, {0, 9, 500, 1})->text, "1");
  EXPECT_EQ(titles.bottom.label(9, {0, 9, 500, 1})->text, "10");
}

TEST(ChartAxisLabels, YLabelsDropAtCrowdedEdges) {
  FixedAdvanceMeasurer measurer;
  ChartAxisConfig axis;
  axis.minY = 0;
  axis.maxY = 120;
  const auto titles = A::buildTitles({.axis = axis, .measurer = measurer});
  EXPECT_EQ(titles.left.interval, 50);
  const AxisTitlePosition tall{0, 120, 300, 50};
  std::vector<std::string> shown;
  for (double y : {0.0, 50.0, 100.0, 120.0})
    if (auto label = titles.left.label(y, tall)) shown.push_back(label->text);
  EXPECT_EQ(shown, (std::vector<std::string>{"0", "50", "100"}));
  // The label at the minimum keeps clear of the bottom labels.
  EXPECT_FALSE(titles.left.label(0, tall)->fitInside);
  EXPECT_TRUE(titles.left.label(50, tall)->fitInside);

  auto shownOn = [&](double pixels) {
    std::vector<double> out;
    for (double y : {0.0, 5.0, 10.0})
      if (!A::crowdsNeighbourTick(y, {0, 10, pixels, 5}) && !A::offGridEdgeLabel(y, {0, 10, pixels, 5}) &&
          !A::thinnedForHeight(y, {0, 10, pixels, 5}) && !A::edgeLabelCrowdsPixels(y, 18, {0, 10, pixels, 5}))
        out.push_back(y);
    return out;
  };
  EXPECT_EQ(shownOn(50), std::vector<double>{5});
  EXPECT_TRUE(shownOn(30).empty());
  EXPECT_EQ(shownOn(100), (std::vector<double>{0, 5, 10}));
  // Tests are off without a usable interval.
  EXPECT_FALSE(A::crowdsNeighbourTick(0, {0, 10, 50, 0}));
  EXPECT_FALSE(A::thinnedForHeight(0, {0, 0, 50, 5}));
}

TEST(ChartAxisLabels, SecondaryLabelsShowTheAlignedValues) {
  FixedAdvanceMeasurer measurer;
  ChartAxisConfig axis;
  axis.minY = 0;
  axis.maxY = 120;
  axis.secondaryMinY = 0;
  axis.secondaryMaxY = 24;
  axis.hasSecondaryAxis = true;
  const auto titles = A::buildTitles({.axis = axis, .measurer = measurer, .xAxisType = XAxisType::record});
  EXPECT_TRUE(titles.right.show);
  EXPECT_FALSE(titles.right.interval);
  EXPECT_EQ(titles.right.label(100, {0, 120, 300, 50})->text, "20");
  axis.hasSecondaryAxis = false;
  const auto without = A::buildTitles({.axis = axis, .measurer = measurer, .xAxisType = XAxisType::record});
  EXPECT_FALSE(without.right.show);
  EXPECT_FALSE(without.right.label(100, {0, 120, 300, 50}));
  EXPECT_FALSE(without.top.show);
}

TEST(ChartAxisLabels, YAxisWidthsComeFromTheWidestLabel) {
  ChartAxisConfig axis;
  axis.minY = 0;
  axis.maxY = 120;  // labels 0, 50, 100, 120: widest three characters
  EXPECT_EQ(A::measuredYAxisSize(std::nullopt, axis, {}, FixedAdvanceMeasurer(31.3 / 3)), 38);
  EXPECT_EQ(A::measuredYAxisSize(std::nullopt, axis, {}, FixedAdvanceMeasurer(1)), 16);
  EXPECT_EQ(A::measuredYAxisSize(std::nullopt, axis, {}, FixedAdvanceMeasurer(100)), 120);
  ChartAxisConfig empty;
  empty.minY = empty.maxY = 3;
  EXPECT_EQ(A::measuredYAxisSize(std::string("sleep.duration"), empty, {}, FixedAdvanceMeasurer()), 64);
  EXPECT_EQ(A::reservedYAxisSize("sleep.duration"), 64);
  EXPECT_EQ(A::reservedYAxisSize("training.calories"), 50);
  EXPECT_EQ(A::reservedYAxisSize(std::nullopt), 50);
}

TEST(ChartAxisLabels, YIntervalsAndTexts) {
  EXPECT_TRUE(A::isSecondsDuration("sleep.duration"));
  EXPECT_FALSE(A::isSecondsDuration("training.calories"));
  EXPECT_FALSE(A::isSecondsDuration(std::nullopt));
  EXPECT_EQ(A::yAxisLabelInterval(7200, 0, "sleep.duration"), 1800);
  EXPECT_EQ(A::yAxisLabelInterval(7200, 0, "training.calories"), 2000);
  EXPECT_EQ(A::yAxisLabelInterval(0, 0), std::nullopt);
  EXPECT_EQ(A::yAxisLabelInterval(std::nullopt, 0), std::nullopt);
  for (auto [raw, nice] : {std::pair{0.5, 1.0}, std::pair{700.0, 900.0}, std::pair{86400.0, 86400.0},
                           std::pair{90000.0, 172800.0}})
    EXPECT_EQ(A::niceTimeInterval(raw), nice) << raw;

  struct Case {
    double value;
    const char* text;
  };
  for (const auto& c : {Case{0, "0"}, Case{2.5, "2.5"}, Case{12345.5, "12345.5"}, Case{9999, "9999"}, Case{-250, "-250"},
                        Case{12000, "12.0k"}, Case{2500000, "2.5M"}, Case{12.34, "12.3"}})
    EXPECT_EQ(A::formatY(std::nullopt, c.value), c.text) << c.value;
  // A value text with a unit loses its ".0".
  const std::string distance = attemptToFormatVariableData("training.distance", Json(5000.0));
  ASSERT_EQ(distance, "5.0 km");
  EXPECT_EQ(A::formatY("training.distance", 5000), "5 km");
}

}  // namespace
}  // namespace kestrun
