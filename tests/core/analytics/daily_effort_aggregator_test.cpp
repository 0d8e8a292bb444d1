// Daily load and form: the averages over the day grid, TSB, ACWR, the projection and the form categories.
#include "core/features/training/analytics/daily_effort_aggregator.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/kernel/clock.h"
#include "support/temp_env.h"

namespace kestrun::analytics {
namespace {

DateTime day(int y, int m, int d, int h = 0) { return DateTime::local(y, m, d, h); }

TEST(DailyLoad, SingleDayStartsBothAveragesAtItsEffort) {
  const TrainingLoadData data = DailyEffortAggregator::calculateTrainingLoad({{day(2024, 3, 1), 100}});
  ASSERT_EQ(data.ctl.size(), 1u);
  EXPECT_DOUBLE_EQ(data.atl[0].value, 100);
  EXPECT_DOUBLE_EQ(data.ctl[0].value, 100);
  EXPECT_DOUBLE_EQ(data.tsb[0].value, 0);
  EXPECT_DOUBLE_EQ(data.acwr[0].value, 1);
}

TEST(DailyLoad, EmptyDayBetweenEffortsDecaysBothAverages) {
  const TrainingLoadData data =
      DailyEffortAggregator::calculateTrainingLoad({{day(2024, 3, 1), 100}, {day(2024, 3, 3), 50}});
  ASSERT_EQ(data.ctl.size(), 3u);
  EXPECT_EQ(data.ctl[1].time, day(2024, 3, 2));
  EXPECT_NEAR(data.atl[1].value, 75, 1e-9);
  EXPECT_NEAR(data.ctl[1].value, 95.349, 5e-4);
  EXPECT_NEAR(data.tsb[1].value, 20.349, 5e-4);
  EXPECT_NEAR(data.acwr[1].value, 0.7866, 5e-5);
}

TEST(DailyLoad, EntriesOfOneCalendarDayAddUpWhateverTheirTimeOfDay) {
  const TrainingLoadData data = DailyEffortAggregator::calculateTrainingLoad(
      {{day(2024, 3, 1, 7), 30}, {day(2024, 3, 1, 18), 70}, {day(2024, 3, 2), 0}});
  ASSERT_EQ(data.atl.size(), 2u);
  EXPECT_EQ(data.atl[0].time, day(2024, 3, 1));
  EXPECT_DOUBLE_EQ(data.atl[0].value, 100);
  // The input map is kept as given.
  EXPECT_EQ(data.dailyEfforts.size(), 3u);
}

TEST(DailyLoad, DaylightSavingChangesKeepOneEntryPerCalendarDay) {
  ::kestrun::test::ScopedTimeZone helsinki("Europe/Helsinki");
  // Spring forward on 31 March and back on 27 October 2024.
  for (auto [from, to] : {std::pair{day(2024, 3, 29), day(2024, 4, 2)}, std::pair{day(2024, 10, 25), day(2024, 10, 29)}}) {
    const TrainingLoadData data = DailyEffortAggregator::calculateTrainingLoad({{from, 10}, {to, 10}});
    ASSERT_EQ(data.ctl.size(), 5u);
    for (size_t i = 0; i < data.ctl.size(); ++i) {
      EXPECT_EQ(data.ctl[i].time, from.addDays(static_cast<int>(i)));
      EXPECT_EQ(data.ctl[i].time.hour(), 0);
    }
    EXPECT_GT(data.ctl.back().value, data.ctl[3].value);  // the last day's effort is read
  }
}

TEST(DailyLoad, SeriesEndOnTheLastEffortDayAndLatestSnapshotIsThatDay) {
  const FakeClock clock(day(2024, 3, 20, 12));
  const TrainingLoadData data =
      DailyEffortAggregator::calculateTrainingLoad({{day(2024, 3, 1), 80}, {day(2024, 3, 10), 40}});
  EXPECT_EQ(data.ctl.back().time, day(2024, 3, 10));
  const TrainingLoadSnapshot latest = data.getLatest(clock);
  EXPECT_EQ(latest.date, day(2024, 3, 10));
  EXPECT_DOUBLE_EQ(latest.dailyEffort, 40);
  EXPECT_DOUBLE_EQ(latest.ctl, data.ctl.back().value);
  EXPECT_DOUBLE_EQ(latest.tsb, data.ctl.back().value - data.atl.back().value);
}

TEST(DailyLoad, EmptyInputGivesEmptySeriesAndAZeroSnapshotAtNow) {
  const FakeClock clock(day(2024, 3, 20, 12));
  const TrainingLoadData data = DailyEffortAggregator::calculateTrainingLoad({});
  EXPECT_TRUE(data.atl.empty() && data.ctl.empty() && data.tsb.empty() && data.acwr.empty());
  const TrainingLoadSnapshot s = data.getLatest(clock);
  EXPECT_EQ(s.date, clock.now());
  EXPECT_EQ(s.ctl + s.atl + s.tsb + s.acwr + s.dailyEffort, 0);
}

TEST(DailyLoad, AcwrIsZeroWithoutChronicLoadAndTsbTakesMissingAtlAsZero) {
  const TimedSeries ctl{{day(2024, 1, 1), 0}, {day(2024, 1, 2), 10}};
  const TimedSeries atl{{day(2024, 1, 1), 5}};
  const TimedSeries acwr = DailyEffortAggregator::calculateACWR(atl, ctl);
  ASSERT_EQ(acwr.size(), 1u);
  EXPECT_EQ(acwr[0].value, 0);
  const TimedSeries tsb = DailyEffortAggregator::calculateTSB(atl, ctl);
  ASSERT_EQ(tsb.size(), 2u);
  EXPECT_EQ(tsb[1].value, 10);
}

TEST(DailyLoad, ProjectionCarriesBothAveragesAcrossPlannedDays) {
  const std::vector<double> tsb = DailyEffortAggregator::predictTSB({0, 0}, 50, 60);
  ASSERT_EQ(tsb.size(), 2u);
  EXPECT_NEAR(tsb[0], 19.709, 5e-4);
  EXPECT_NEAR(tsb[1], 26.423, 5e-4);
  EXPECT_TRUE(DailyEffortAggregator::predictTSB({}, 50, 60).empty());
}

TEST(DailyLoad, FormCategoriesFallToTheLowerSideOfEachBoundary) {
  const std::vector<std::pair<double, FormCategory>> cases{
      {15.01, FormCategory::veryFresh},  {15, FormCategory::fresh},          {5.01, FormCategory::fresh},
      {5, FormCategory::neutral},        {-4.99, FormCategory::neutral},     {-5, FormCategory::fatigued},
      {-15, FormCategory::veryFatigued}, {-29.99, FormCategory::veryFatigued}, {-30, FormCategory::overreached},
      {std::nan(""), FormCategory::overreached}};
  for (auto [tsb, expected] : cases) {
    EXPECT_EQ(formCategoryFromTsb(tsb), expected) << tsb;
  }
  EXPECT_EQ(formCategoryColor(FormCategory::veryFresh), 0xFF4CAF50u);
  EXPECT_EQ(formCategoryColor(FormCategory::overreached), 0xFFD32F2Fu);
}

TEST(DailyLoad, SnapshotJsonAndText) {
  TrainingLoadSnapshot s{DateTime::local(2024, 3, 15), 42, 50.25, 60.04, 9.79, 0.837};
  EXPECT_EQ(s.toJson().dump(),
            R"({"date":"2024-03-15T00:00:00.000","dailyEffort":42.0,"atl":50.25,"ctl":60.04,"tsb":9.79,"acwr":0.837})");
  EXPECT_EQ(s.toString(), "TrainingLoadSnapshot(date: 2024-03-15 00:00:00.000, ATL: 50.2, CTL: 60.0, TSB: 9.8)");
}

}  // namespace
}  // namespace kestrun::analytics
