// The load mode over a real sample store: figures as of today against a reference computed independently
// over calendar days, and the controller's looks for an empty and a filled store.
#include <gtest/gtest.h>

#include "core/features/training/load/pmc_data.h"
#include "core/features/training/load/pmc_widget_controller.h"
#include "core/kernel/clock.h"
#include "core/duckdb/sample_store_fixture.h"
#include "support/manual_job_runner.h"
#include "support/temp_env.h"

namespace kestrun::testing {
namespace {

using std::chrono::minutes;

class PmcWidgetStoreTest : public SampleStoreTest {
 protected:
  // One session at 07:00 local whose cumulative score rises to `total` over an hour.
  void session(int64_t id, const DateTime& day, double total) {
    auto a = connection().queryAppender(
        "INSERT INTO training_samples (duckdb_session_id, timestamp, effort_score) SELECT * FROM appended_data",
        {DuckDbColumnType::integer, DuckDbColumnType::timestamp, DuckDbColumnType::real}, {"s", "t", "e"});
    const DateTime start = DateTime::local(day.year(), day.month(), day.day(), 7);
    for (int m = 0; m <= 60; ++m) {
      a.append(id).append(DuckDbTimestamp::utcForm(start.add(minutes(m)))).append(total * m / 60);
      a.endRow();
    }
    a.close();
  }
  kestrun::test::ScopedTimeZone zone_{"Europe/Helsinki"};
};

TEST_F(PmcWidgetStoreTest, FiguresOfTodayMatchAnIndependentReference) {
  // Efforts from 1 June to 31 October 2024 (the last ten days before "today" are rest), every day but each
  // third, 40 + (i × 37) mod 80 on day i. The reference walks calendar days from 1 June through 10 November
  // with y = x on the first day and y = αx + (1 − α)y after it, α = 2/(N + 1) (the same recurrence as
  // pandas ewm(span=N, adjust=False)), computed once in Python with datetime.date days.
  int64_t id = 1;
  for (int i = 0; i <= 152; ++i) {
    const DateTime day = DateTime::local(2024, 6, 1).addDays(i);
    if (i % 3 != 2 || i == 152) session(id++, day, 40 + (i * 37) % 80);
  }
  const DateTime now = DateTime::local(2024, 11, 10, 15);
  const auto result = loadPmcData(service_, now);
  ASSERT_FALSE(result.error);
  ASSERT_TRUE(result.data);
  EXPECT_NEAR(result.data->ctl, 34.860093344, 1e-6);
  EXPECT_NEAR(result.data->atl, 3.722180844, 1e-6);
  EXPECT_NEAR(result.data->tsb, 31.137912500, 1e-6);
  EXPECT_NEAR(result.data->peakCtl, 56.356364791, 1e-6);
  EXPECT_EQ(result.data->peakDate, DateTime::local(2024, 8, 13));
  EXPECT_EQ(result.data->days.back(), DateTime::local(2024, 11, 10));
  EXPECT_EQ(result.data->dailyLoads[17], 64);  // 31 October
  EXPECT_EQ(result.data->dailyLoads.back(), 0);
}

TEST_F(PmcWidgetStoreTest, EachOf28DatesAcrossTheAutumnChangeFindsItsEffort) {
  for (int n = 0; n < 28; ++n) session(n + 1, DateTime::local(2024, 10, 14).addDays(n), 10 + n);
  const auto result = loadPmcData(service_, DateTime::local(2024, 11, 10, 18));
  ASSERT_TRUE(result.data);
  for (int n = 0; n < 28; ++n) EXPECT_NEAR(result.data->dailyLoads[static_cast<size_t>(n)], 10 + n, 1e-4) << n;
}

TEST_F(PmcWidgetStoreTest, ControllerShowsNoDataThenContentAndFailsOnAClosedStore) {
  FakeClock clock(DateTime::local(2024, 11, 10, 15));
  auto controllerOver = [&](std::shared_ptr<AbstractDuckDbService> service, kestrun::test::ManualJobRunner<PmcLoadResult>& jobs) {
    return std::make_unique<PmcWidgetController>(jobs.runner(), PmcWidgetController::sampleStoreLoader(service), &clock);
  };
  kestrun::test::ManualJobRunner<PmcLoadResult> jobs;
  auto empty = controllerOver(service_, jobs);
  empty->start();
  jobs.completeNext();
  EXPECT_EQ(empty->look(), PmcWidgetLook::noData);

  session(1, DateTime::local(2024, 11, 1), 50);
  auto filled = controllerOver(service_, jobs);
  filled->start();
  jobs.completeNext();
  ASSERT_EQ(filled->look(), PmcWidgetLook::content);
  EXPECT_GT(filled->data()->ctl, 0);

  LogCapture log;
  service_->close();
  auto closed = controllerOver(service_, jobs);
  closed->start();
  jobs.completeNext();
  EXPECT_EQ(closed->look(), PmcWidgetLook::failure);
}

}  // namespace
}  // namespace kestrun::testing
