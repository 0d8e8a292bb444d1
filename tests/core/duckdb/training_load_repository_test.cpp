// Daily effort: sessions summed per local day from the session-cumulative effort score.
#include <gtest/gtest.h>

#include "core/data/duckdb/training_load_repository.h"
#include "core/features/training/analytics/daily_effort_aggregator.h"
#include "core/kernel/errors.h"
#include "sample_store_fixture.h"
#include "support/temp_env.h"

namespace kestrun::testing {
namespace {

using std::chrono::minutes;
using std::chrono::seconds;

class DailyEffortTest : public SampleStoreTest {
 protected:
  // One session's cumulative score rising linearly from 0 to `total`, one sample per minute.
  void session(int64_t id, const DateTime& start, int minutesLong, double total) {
    auto a = connection().queryAppender(
        "INSERT INTO training_samples (duckdb_session_id, timestamp, effort_score) SELECT * FROM appended_data",
        {DuckDbColumnType::integer, DuckDbColumnType::timestamp, DuckDbColumnType::real}, {"s", "t", "e"});
    for (int m = 0; m <= minutesLong; ++m) {
      a.append(id).append(DuckDbTimestamp::utcForm(start.add(minutes(m)))).append(total * m / minutesLong);
      a.endRow();
    }
    a.close();
  }
  DailyEfforts efforts(const DateTime& from, const DateTime& to) {
    return TrainingLoadRepository(service_).getDailyEfforts(from, to);
  }
  kestrun::test::ScopedTimeZone zone_{"Europe/Helsinki"};
};

TEST_F(DailyEffortTest, SessionsOfOneDayAddTheirTotals) {
  session(1, DateTime::local(2024, 3, 5, 7), 60, 40);
  session(2, DateTime::local(2024, 3, 5, 18), 30, 25);
  const auto e = efforts(DateTime::local(2024, 3, 1), DateTime::local(2024, 3, 10));
  ASSERT_EQ(e.size(), 1u);
  EXPECT_DOUBLE_EQ(e.at(DateTime::local(2024, 3, 5)), 65);
}

TEST_F(DailyEffortTest, SessionAcrossMidnightCountsItsTotalSplitOverTheTwoDays) {
  session(1, DateTime::local(2024, 3, 5, 23), 120, 60);
  const auto e = efforts(DateTime::local(2024, 3, 1), DateTime::local(2024, 3, 10));
  ASSERT_EQ(e.size(), 2u);
  const double first = e.at(DateTime::local(2024, 3, 5));
  const double second = e.at(DateTime::local(2024, 3, 6));
  EXPECT_NEAR(first, 29.5, 0.01);  // the last sample before midnight holds 59 of 120 minutes
  EXPECT_NEAR(first + second, 60, 1e-4);
}

TEST_F(DailyEffortTest, EachSampleTakesTheOffsetOfItsOwnInstant) {
  // 21:30 UTC is 23:30 in Helsinki winter but 00:30 the next day in summer.
  session(1, DateTime::utc(2024, 1, 10, 21, 30), 10, 5);
  session(2, DateTime::utc(2024, 7, 10, 21, 30), 10, 7);
  const auto e = efforts(DateTime::local(2024, 1, 1), DateTime::local(2024, 12, 31));
  EXPECT_EQ(e.count(DateTime::local(2024, 1, 10)), 1u);
  EXPECT_EQ(e.count(DateTime::local(2024, 7, 11)), 1u);
  EXPECT_EQ(e.count(DateTime::local(2024, 7, 10)), 0u);
}

TEST_F(DailyEffortTest, RangeEndsAreInclusiveAndNullScoresCountNothing) {
  const DateTime t = DateTime::local(2024, 3, 5, 10);
  connection().execute(
      "INSERT INTO training_samples (duckdb_session_id, timestamp, effort_score) VALUES (1, $1, 3), (2, $2, 4), "
      "(3, $3, NULL), (4, $4, 9)",
      {DuckDbTimestamp::utcForm(t), DuckDbTimestamp::utcForm(t.add(minutes(1))),
       DuckDbTimestamp::utcForm(DateTime::local(2024, 3, 6, 10)), DuckDbTimestamp::utcForm(t.add(minutes(2)))});
  const auto e = efforts(t, t.add(minutes(1)));
  ASSERT_EQ(e.size(), 1u);
  EXPECT_DOUBLE_EQ(e.at(DateTime::local(2024, 3, 5)), 7);
}

TEST_F(DailyEffortTest, SessionStartedBeforeTheRangeAddsOnlyItsRiseInside) {
  session(1, DateTime::local(2024, 3, 4, 23), 120, 60);
  const auto e = efforts(DateTime::local(2024, 3, 5), DateTime::local(2024, 3, 6));
  ASSERT_EQ(e.size(), 1u);
  EXPECT_NEAR(e.at(DateTime::local(2024, 3, 5)), 30.5, 0.01);
}

TEST_F(DailyEffortTest, TrainingLoadDataStartsSixtyDaysBeforeStart) {
  session(1, DateTime::local(2024, 1, 10, 12), 10, 11);
  session(2, DateTime::local(2023, 12, 1, 12), 10, 13);
  const auto seen = TrainingLoadRepository(service_).getTrainingLoadData(
      DateTime::local(2024, 3, 1), DateTime::local(2024, 3, 1), [](const DailyEfforts& e) { return e; });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen.begin()->first, DateTime::local(2024, 1, 10));
}

TEST_F(DailyEffortTest, TrainingLoadDataCarriesTheDailyEffortsIntoTheAggregator) {
  session(1, DateTime::local(2024, 2, 20, 12), 10, 40);
  session(2, DateTime::local(2024, 2, 22, 12), 10, 20);
  const auto data = TrainingLoadRepository(service_).getTrainingLoadData(DateTime::local(2024, 3, 1),
                                                                           DateTime::local(2024, 3, 1));
  ASSERT_EQ(data.dailyEfforts.size(), 2u);
  EXPECT_EQ(data.dailyEfforts[0].time, DateTime::local(2024, 2, 20));
  EXPECT_DOUBLE_EQ(data.dailyEfforts[1].value, 20);
  EXPECT_FALSE(data.ctl.empty());
}

TEST_F(DailyEffortTest, UninitialisedStoreIsAStateError) {
  service_->close();
  try {
    efforts(DateTime::local(2024, 1, 1), DateTime::local(2024, 2, 1));
    FAIL();
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "DuckDB is not initialized");
  }
  service_->initialize();
}

TEST(LocalDateFromDuckDbDay, ReadsTimestampsAndTextsAndRefusesTheRest) {
  kestrun::test::ScopedTimeZone zone("Europe/Helsinki");
  EXPECT_EQ(localDateFromDuckDbDay(std::string("2024-03-05 00:00:00")), DateTime::local(2024, 3, 5));
  EXPECT_EQ(localDateFromDuckDbDay(DuckDbTimestamp::utcForm(DateTime::utc(2024, 3, 5, 22, 30))),
            DateTime::local(2024, 3, 6));
  try {
    localDateFromDuckDbDay(int64_t(5));
    FAIL();
  } catch (const ArgumentError& e) {
    EXPECT_STREQ(e.what(), "Unsupported day value: 5");
  }
}

}  // namespace
}  // namespace kestrun::testing
