// Texts, extents and choices of the session sample charts, from the worked examples.
#include <gtest/gtest.h>

#include "core/features/training/components/graph/multi_value_graph/session_chart_logic.h"

namespace kestrun {
namespace {

using L = SessionChartLogic;

TEST(SessionChartLogic, TooltipAndAxisValueTexts) {
  struct Case {
    const char* key;
    double value;
    const char* text;
  };
  for (const Case& c : {Case{"pace", 330, "5:30/km"}, Case{"pace", 299.6, "5:00/km"}, Case{"pace", 305, "5:05/km"},
                        Case{"hr", 152.5, "153 bpm"}, Case{"hr", 142.5, "143 bpm"}, Case{"speed", 12.34, "12.3 km/h"},
                        Case{"speed", 27.26, "27.3 km/h"}, Case{"distance", 1234.5, "1.23 km"},
                        Case{"distance", 12346, "12.35 km"}, Case{"power", 249.5, "250 W"},
                        Case{"cadence", 87.6, "88 rpm"}, Case{"altitude", 312.4, "312 m"}, Case{"other", 2.25, "2.3"}})
    EXPECT_EQ(L::formatTooltipValue(c.key, c.value), c.text) << c.key << " " << c.value;
  EXPECT_EQ(L::formatYLabel(150.0), "150");
  EXPECT_EQ(L::formatYLabel(12.5), "12.5");
  EXPECT_EQ(L::formatYLabel(-0.0), "0");
  EXPECT_EQ(L::formatYLabel(175.0 - 1e-11), "175");
}

TEST(SessionChartLogic, CompactAxisLabelsInThousandsMillionsAndBillions) {
  struct Case {
    double value, step;
    const char* text;
  };
  for (const Case& c : {Case{500, 500, "500"}, Case{1000, 500, "1K"}, Case{1500, 500, "1.5K"}, Case{2000, 500, "2K"},
                        Case{1250, 250, "1.25K"}, Case{-1500, 500, "-1.5K"}, Case{-20, 10, "-20"},
                        Case{12.5, 2.5, "12.5"}, Case{2500000, 500000, "2.5M"}, Case{3e9, 1e9, "3B"},
                        Case{999, 1, "999"}, Case{0, 500, "0"}, Case{-0.0001, 0.5, "0"}})
    EXPECT_EQ(L::compactAxisLabel(c.value, c.step), c.text) << c.value << " step " << c.step;
}

TEST(SessionChartLogic, ElapsedTimeTexts) {
  const DateTime start = DateTime::utc(2024, 5, 2, 6, 40, 28);
  const double s0 = static_cast<double>(start.millisecondsSinceEpoch());
  EXPECT_EQ(L::tooltipTitle(s0 + 3723000, start), "01:02:03 (07:42:31)");
  EXPECT_EQ(L::tooltipTitle(s0 + 725000.4, start), "00:12:05 (06:52:33)");
  EXPECT_EQ(L::elapsedAxisLabel(s0 + 4504000, start, false), "75:04 (07:55:32)");
  EXPECT_EQ(L::elapsedAxisLabel(s0 + 4504000, start, true), "75:04");
  EXPECT_EQ(L::elapsedAxisLabel(s0, start, true), "0:00");
}

TEST(SessionChartLogic, ExtentsOfTheCombinedAndStackedCharts) {
  EXPECT_EQ(L::layerYRange(100, 200), (ChartYRange{89, 211}));
  EXPECT_EQ(L::layerYRange(150, 150), (ChartYRange{149, 151}));
  struct Case {
    const char* key;
    double s, l;
    ChartYRange want;
  };
  for (const Case& c : {Case{"hr", 150, 150, {144, 156}}, Case{"pace", 300, 360, {300, 380}},
                        Case{"hr", 120, 180, {115, 185}}, Case{"power", 0, 3, {0, 10}},
                        Case{"pace", -40, -30, {-40, 0}}})
    EXPECT_EQ(L::stackedYExtents(c.key, c.s, c.l), c.want) << c.key << " " << c.s;
}

TEST(SessionChartLogic, NearestPointTakesTheFirstOfEquallyNear) {
  const std::vector<PlotPoint> pts{{0, 1}, {10, 2}, {10, 3}, {20, 4}};
  struct Case {
    double x;
    size_t want;
  };
  for (const Case& c : {Case{-5, 0}, Case{5, 0}, Case{6, 1}, Case{15, 1}, Case{16, 3}, Case{99, 3}})
    EXPECT_EQ(L::nearestPointIndex(pts, c.x), c.want) << c.x;
  EXPECT_FALSE(L::nearestPointIndex({}, 1));
}

TEST(SessionChartLogic, DefaultSelectionAndHeights) {
  const auto both = L::defaultSelection({"hr", "speed", "pace", "altitude"});
  EXPECT_EQ(both.unselected, (std::vector<std::string>{"pace", "altitude"}));
  EXPECT_TRUE(both.speedOnRight);
  const auto neither = L::defaultSelection({"power", "cadence"});
  EXPECT_EQ(neither.unselected, (std::vector<std::string>{"power", "cadence"}));
  EXPECT_FALSE(neither.speedOnRight);
  struct Case {
    bool multiple;
    size_t visible;
    int height;
  };
  for (const Case& c : {Case{true, 3, 600}, Case{true, 6, 800}, Case{true, 0, 200}, Case{true, 1, 200},
                        Case{false, 5, 400}})
    EXPECT_EQ(L::mainGraphHeight(c.multiple, c.visible), c.height);
  EXPECT_DOUBLE_EQ(L::mapBetweenAxes(15, {10, 20}, {100, 300}), 200);
}

}  // namespace
}  // namespace kestrun
