// The stat card's value, caption and value height limit, its metric record, and the bar row list's sizes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <limits>
#include <unordered_set>

#include "core/kestrun_widgets/query_value_metric.h"
#include "core/ui_rules/bar_row_metrics.h"

namespace kestrun {
namespace {

TEST(StatCardTest, ValueTextAndCaption) {
  EXPECT_EQ(statCardValueText(std::nullopt, "training.distance", false), "\u2013");
  EXPECT_EQ(statCardValueText(42195.0, "training.distance", false), "42.2 km");
  EXPECT_EQ(statCardValueText(42195.0, "training.distance", true), "26.2 mi");
  EXPECT_EQ(statCardValueText(3.14159, "", false), "3.1");

  EXPECT_EQ(statCardCaption(std::nullopt, 3), "No data in this range");
  EXPECT_EQ(statCardCaption(std::nullopt, std::nullopt), std::nullopt);
  EXPECT_EQ(statCardCaption(12.0, 1), "1 value");
  EXPECT_EQ(statCardCaption(12.0, 0), "0 values");
  EXPECT_EQ(statCardCaption(12.0, 12), "12 values");
}

TEST(StatCardTest, ValueHeightLimit) {
  EXPECT_EQ(statCardValueHeightLimit(100.0), 32);  // 0.4 × 68 = 27.2, raised
  EXPECT_EQ(statCardValueHeightLimit(400.0), 96);  // 0.4 × 368 = 147.2, capped
  EXPECT_DOUBLE_EQ(statCardValueHeightLimit(200.0), 0.4 * 168);
  EXPECT_EQ(statCardValueHeightLimit(std::nullopt), 32);  // 80 when unbounded
  EXPECT_EQ(statCardValueHeightLimit(std::numeric_limits<double>::infinity()), 32);
}

TEST(StatCardTest, MetricRecord) {
  const QueryValueMetric m{"training.distance", CalculationType::average, CalculationTimeType::weekly};
  EXPECT_EQ(m.toJson(), R"({"metric":"training.distance","type":"average","timeType":"weekly"})");
  EXPECT_EQ(m.toString(),
            "QueryValueMetric(metric: training.distance, type: CalculationType.average, timeType: CalculationTimeType.weekly)");
  EXPECT_EQ(QueryValueMetric{}.toString(), "QueryValueMetric(metric: , type: CalculationType.sum, timeType: CalculationTimeType.daily)");
  QueryValueMetric other = m;
  EXPECT_EQ(other, m);
  EXPECT_EQ(other.hash(), m.hash());
  other.timeType = CalculationTimeType::monthly;
  EXPECT_NE(other, m);
  std::unordered_set<QueryValueMetric> set{m, other, m};
  EXPECT_EQ(set.size(), 2u);
}

TEST(BarRowListTest, SizesFromRowCountAndHeight) {
  struct {
    size_t rows;
    double height;
    double row, inset, bar;
  } cases[] = {
      {5, 160, 32, 5.76, 18},  // 32 − 11.52 = 20.48, capped
      {2, 120, 60, 9, 18},     // 10.8 capped
      {20, 120, 6, 3, 6},      // 1.08 raised; 0 raised
      {4, 64, 16, 3, 10},
  };
  for (const auto& c : cases) {
    const auto m = barRowListMetrics(c.rows, c.height, 400);
    EXPECT_DOUBLE_EQ(m.rowHeight, c.row) << c.rows;
    EXPECT_DOUBLE_EQ(m.inset, c.inset) << c.rows;
    EXPECT_DOUBLE_EQ(m.barThickness, c.bar) << c.rows;
  }
  const auto empty = barRowListMetrics(0, 160, 400);
  EXPECT_EQ(empty.rowHeight, 0);
  EXPECT_EQ(empty.barThickness, 0);
}

TEST(BarRowListTest, ColumnWidthsAndFractions) {
  EXPECT_EQ(barRowListMetrics(1, 10, 200).labelWidth, 56);
  EXPECT_EQ(barRowListMetrics(1, 10, 200).valueWidth, 64);
  EXPECT_EQ(barRowListMetrics(1, 10, 1000).labelWidth, 116);
  EXPECT_EQ(barRowListMetrics(1, 10, 1000).valueWidth, 120);
  EXPECT_EQ(barRowListMetrics(1, 10, 450).labelWidth, 90);
  EXPECT_EQ(barRowFraction(1.4), 1);
  EXPECT_EQ(barRowFraction(-0.2), 0);
  EXPECT_EQ(barRowFraction(0.35), 0.35);
  EXPECT_EQ(barRowFraction(std::nan("")), 0);
}

}  // namespace
}  // namespace kestrun
