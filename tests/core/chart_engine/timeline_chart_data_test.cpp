#include <gtest/gtest.h>

#include "core/graph/activity/activity_class_data.h"
#include "core/graph/sleep/sleep_chart_data.h"

namespace kestrun {
namespace {

DateTime at(int h, int m, int s = 0) { return DateTime::local(2024, 5, 2, h, m, s); }

TEST(SleepChartData, StagesOnAMinuteGrid) {
  const auto points = sleepHypnogramPointsFromTimeline(
      {{at(22, 0), SleepStage::light}, {at(22, 3, 30), SleepStage::deep}, {at(22, 5), SleepStage::awake}});
  const std::vector<std::pair<DateTime, SleepStage>> expected = {
      {at(22, 0), SleepStage::light}, {at(22, 1), SleepStage::light}, {at(22, 2), SleepStage::light},
      {at(22, 3), SleepStage::light}, {at(22, 4), SleepStage::deep},  {at(22, 5), SleepStage::awake}};
  ASSERT_EQ(points.size(), expected.size());
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_TRUE(points[i].time.isAtSameMomentAs(expected[i].first)) << i;
    EXPECT_EQ(points[i].stage, expected[i].second) << i;
  }
  EXPECT_EQ(sleepHypnogramPointsFromTimeline({{at(1, 0), SleepStage::rem}}).size(), 1u);
  EXPECT_TRUE(sleepHypnogramPointsFromTimeline({}).empty());
  // The last change off the grid is not drawn.
  EXPECT_EQ(sleepHypnogramPointsFromTimeline({{at(1, 0), SleepStage::rem}, {at(1, 1, 30), SleepStage::deep}}).back().stage,
            SleepStage::rem);
}

TEST(SleepChartData, RowsLabelsAndColours) {
  const SleepStageLabels fi{"Valve", "Unta", "Kevyt", "Syvä"};
  struct Case {
    SleepStage stage;
    int row;
    const char* label;
    Argb color;
  } cases[] = {{SleepStage::awake, 0, "Valve", 0xFF64748Bu},
               {SleepStage::rem, 1, "REM", 0xFF7E22CEu},
               {SleepStage::light, 2, "Kevyt", 0xFF0284C7u},
               {SleepStage::deep, 3, "Syvä", 0xFF3730A3u}};
  for (const auto& c : cases) {
    EXPECT_EQ(sleepStageRow(c.stage), c.row);
    EXPECT_EQ(sleepStageRowLabel(c.stage, fi), c.label);
    EXPECT_EQ(sleepStageColor(c.stage), c.color);
    EXPECT_EQ(sleepStageOfRow(c.row), c.stage);
  }
  EXPECT_FALSE(sleepStageOfRow(4));
}

TEST(SleepChartData, LabelSpacingAndValueTexts) {
  EXPECT_EQ(hypnogramBottomLabelStride(600, 480), 60);  // 11 labels limited to 8
  EXPECT_EQ(hypnogramBottomLabelStride(150, 30), 10);   // below 200 wide still 3 labels
  EXPECT_EQ(hypnogramBottomLabelStride(600, 0), 1);
  EXPECT_EQ(sleepSampleValueText("hr", 52.6), "53 bpm");
  EXPECT_EQ(sleepSampleValueText("hrv", 47.4), "47 ms");
  EXPECT_EQ(sleepSampleValueText("breathing", 14.26), "14.3 /min");
  EXPECT_EQ(sleepSampleValueText("spo2", 96.04), "96.0");
  // The night chart's bottom interval: computed, then raised to the next clock step.
  const double hour = 3'600'000;
  // 600 wide: at most 7 labels, 6 gaps; 4 h → 40 min → 1 h.
  EXPECT_EQ(nightChartBottomLabelInterval(600, 4 * hour, 0), hour);
  EXPECT_EQ(nightChartBottomLabelInterval(600, 78 * hour, 0), 13 * hour);  // above 12 h it stays
  EXPECT_FALSE(nightChartBottomLabelInterval(600, 0, 0));
  const std::vector<SleepSamplePoint> samples = {{at(1, 0), 50}, {at(1, 2), 52}};
  EXPECT_EQ(nearestSleepSampleIndex(samples, static_cast<double>(at(1, 1).millisecondsSinceEpoch())), 0u);  // tie
  EXPECT_EQ(localClockText(at(23, 17)), "23:17");
  EXPECT_EQ(localClockText(at(7, 5, 9), true), "07:05:09");
}

TEST(ActivityClassData, ClassesOnTheFirstEntrysMinuteGrid) {
  const auto points = activityClassPointsFromTimeline({{at(10, 0), 2}, {at(10, 2, 30), 4}, {at(10, 4), 1}});
  const int expected[] = {2, 2, 2, 2, 1};
  ASSERT_EQ(points.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(points[i].activityClass, expected[i]) << i;
    EXPECT_TRUE(points[i].time.isAtSameMomentAs(at(10, static_cast<int>(i))));
  }
  EXPECT_TRUE(activityClassPointsFromTimeline({}).empty());
}

TEST(ActivityClassData, LabelsColoursIntervalAndElapsedText) {
  EXPECT_EQ(activityClassLabel(0), "Non-wear");
  EXPECT_EQ(activityClassLabel(5), "High");
  EXPECT_EQ(activityClassLabel(7), "Unknown");
  EXPECT_EQ(activityClassColor(7), activityClassColor(1));
  EXPECT_EQ(activityClassColor(4), 0xFFC2410Cu);
  EXPECT_EQ(activityClassBottomInterval(3), 1);
  EXPECT_EQ(activityClassBottomInterval(60), 10);
  EXPECT_EQ(formatActivityClassDuration(at(10, 0), at(10, 0).add(std::chrono::seconds(3725))), "01:02:05");
  EXPECT_EQ(formatActivityClassDuration(at(0, 0), at(0, 0).add(std::chrono::hours(26))), "26:00:00");
}

}  // namespace
}  // namespace kestrun
