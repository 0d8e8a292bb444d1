// Best efforts in the relational store: replacing a session's rows, curves over periods, rankings, sports
// with data and the backfill from the sample store.
#include "core/features/training/analytics/stores/power_curve_repository.h"

#include <gtest/gtest.h>

#include "analytics_store_fixture.h"
#include "core/data/duckdb/abstract_duckdb_service.h"
#include "core/kernel/errors.h"
#include "core/features/training/model/training_session.h"
#include "core/kernel/clock.h"

namespace kestrun::analytics {
namespace {

class PowerCurveStore : public test::AnalyticsStoreTest {
 protected:
  PowerCurvePoint point(const std::string& session, int duration, double watts, DateTime start,
                        const std::string& sport = "cycling") {
    return {duration, watts, sport, start, session, start};
  }
  std::shared_ptr<test::CountingUuids> uuids_ = std::make_shared<test::CountingUuids>();
  FakeClock clock_{DateTime::utc(2025, 1, 1, 0, 0, 30)};
};

TEST_F(PowerCurveStore, SavingASessionTwiceLeavesOneRowPerSportAndDuration) {
  addSession({"ride", "Road Bike", DateTime::utc(2024, 6, 1, 8)});
  TrainingSession session("ride", "Road Bike", "kestrun", DateTime::utc(2024, 6, 1), DateTime::utc(2024, 6, 1, 8),
                          DateTime::utc(2024, 6, 1, 9), std::chrono::hours(1));
  TrainingSubSession segment("seg", session.startTime, session.endTime, session.duration);
  segment.type = "";
  Lap lap("lap", session.startTime, session.endTime, session.duration);
  for (int s = 0; s <= 700; ++s) lap.powerSamples.insert(session.startTime.add(std::chrono::seconds(s)), 200.0 + s % 7);
  segment.laps = {lap};
  session.sessions = {segment};

  PowerCurveRepository repo(*db_, uuids_, &clock_);
  repo.upsertSessionBestEfforts(session);
  repo.upsertSessionBestEfforts(session);
  EXPECT_EQ(count("SELECT COUNT(*) FROM power_best_efforts"), 7);  // 5 s … 600 s
  EXPECT_EQ(count("SELECT COUNT(*) FROM power_best_efforts WHERE sport_type = 'cycling'"), 7);
  EXPECT_EQ(repo.getSessionCurve("ride", "cycling").points.size(), 7u);

  repo.replaceSessionBestEfforts({}, "ride");
  EXPECT_EQ(count("SELECT COUNT(*) FROM power_best_efforts"), 0);
}

TEST_F(PowerCurveStore, CurvesPickTheBestPerDurationWithinThePeriod) {
  const DateTime older = DateTime::utc(2023, 3, 1), newer = DateTime::utc(2024, 11, 1);
  addSession({"a", "cycling", older});
  addSession({"b", "cycling", newer});
  PowerCurveRepository repo(*db_, uuids_, &clock_);
  repo.replaceSessionBestEfforts({point("a", 300, 400, older), point("a", 600, 340, older), point("a", 1200, 300, older)}, "a");
  repo.replaceSessionBestEfforts({point("b", 300, 400, newer), point("b", 600, 330, newer)}, "b");

  const PowerCurveSummary all = repo.getCurve("Road Bike");
  ASSERT_EQ(all.points.size(), 3u);
  EXPECT_EQ(all.points[0].sessionId, "b");  // equal power: the later session
  EXPECT_EQ(all.points[1].sessionId, "a");
  ASSERT_TRUE(all.cpModel);
  EXPECT_NEAR(all.cpModel->cp, 270.0, 0.05);
  EXPECT_NEAR(*all.eftp, 285, 1e-9);

  const PowerCurveComparisonResult comparison = repo.getComparisonCurves("cycling");
  EXPECT_EQ(comparison.last90Days.points.size(), 2u);
  EXPECT_FALSE(comparison.last90Days.cpModel);
  ASSERT_EQ(comparison.previousSeason.points.size(), 2u);  // 2024 holds only b's efforts
  EXPECT_EQ(comparison.previousSeason.points[1].avgPowerW, 330);
  EXPECT_EQ(repo.getCurve("running").points.size(), 0u);
}

TEST_F(PowerCurveStore, PreviousSeasonIsTheWholeLastCalendarYearInUtc) {
  const DateTime lastYear = DateTime::utc(2024, 12, 31, 23, 59, 59), thisYear = DateTime::utc(2025, 1, 1);
  addSession({"a", "cycling", lastYear});
  addSession({"b", "cycling", thisYear});
  PowerCurveRepository repo(*db_, uuids_, &clock_);
  repo.replaceSessionBestEfforts({point("a", 60, 500, lastYear)}, "a");
  repo.replaceSessionBestEfforts({point("b", 60, 600, thisYear)}, "b");
  const auto comparison = repo.getComparisonCurves("cycling");
  ASSERT_EQ(comparison.previousSeason.points.size(), 1u);
  EXPECT_EQ(comparison.previousSeason.points[0].sessionId, "a");
  EXPECT_EQ(comparison.last90Days.points[0].sessionId, "b");
}

TEST_F(PowerCurveStore, RankingsOrderByPowerThenNewerSessionThenId) {
  const DateTime d1 = DateTime::utc(2024, 1, 1), d2 = DateTime::utc(2024, 2, 1);
  for (auto [id, start] : {std::pair{"x", d1}, std::pair{"b", d2}, std::pair{"a", d2}, std::pair{"run", d2}}) {
    addSession({id, "cycling", start});
  }
  PowerCurveRepository repo(*db_, uuids_, &clock_);
  repo.replaceSessionBestEfforts({point("x", 60, 500, d1)}, "x");
  repo.replaceSessionBestEfforts({point("b", 60, 500, d2)}, "b");
  repo.replaceSessionBestEfforts({point("a", 60, 500, d2), point("a", 300, 350, d2)}, "a");
  repo.replaceSessionBestEfforts({point("run", 60, 900, d2, "running")}, "run");
  const auto rankings = repo.getRankings(60, "bike");
  ASSERT_EQ(rankings.size(), 3u);
  EXPECT_EQ(rankings[0].sessionId, "a");
  EXPECT_EQ(rankings[1].sessionId, "b");
  EXPECT_EQ(rankings[2].sessionId, "x");
  EXPECT_EQ(rankings[2].rank, 3);
  EXPECT_EQ(repo.getRankings(60, "cycling", d2).size(), 2u);
  EXPECT_EQ(repo.getSportsWithData(), (std::vector<std::string>{"cycling", "running"}));
  EXPECT_EQ(repo.getPrimarySportWithData(), "cycling");
}

TEST_F(PowerCurveStore, PrimarySportIsTheMostFrequentAndOfEqualCountsTheOneStoredFirst) {
  const DateTime d = DateTime::utc(2024, 2, 1);
  for (const char* id : {"r1", "c1", "r2", "c2", "c3"}) addSession({id, "cycling", d});
  PowerCurveRepository repo(*db_, uuids_, &clock_);
  repo.replaceSessionBestEfforts({point("r1", 60, 300, d, "running")}, "r1");
  repo.replaceSessionBestEfforts({point("c1", 60, 300, d)}, "c1");
  repo.replaceSessionBestEfforts({point("r2", 60, 300, d, "running")}, "r2");
  repo.replaceSessionBestEfforts({point("c2", 60, 300, d)}, "c2");
  EXPECT_EQ(repo.getPrimarySportWithData(), "running");
  repo.replaceSessionBestEfforts({point("c3", 60, 300, d)}, "c3");
  EXPECT_EQ(repo.getPrimarySportWithData(), "cycling");
}

TEST_F(PowerCurveStore, EmptyTableHasNoSportsAndNothingToBackfill) {
  PowerCurveRepository repo(*db_, uuids_, &clock_);
  EXPECT_TRUE(repo.getSportsWithData().empty());
  EXPECT_FALSE(repo.getPrimarySportWithData());
}

}  // namespace
}  // namespace kestrun::analytics

namespace kestrun::analytics {
namespace {

// The sample store as the backfill sees it: power series per session, and a count of the reads.
class FakeSampleStore : public AbstractDuckDbService {
 public:
  void initialize() override {}
  bool isInitialized() const override { return true; }
  DuckDbConnection getConnection() override { throw StateError("no connection in the fake"); }
  std::string getDatabasePath() override { return {}; }
  void checkpoint() override {}
  void close() override {}
  std::map<std::string, LapSamplesData> getSessionSamples(const std::vector<std::string>& ids,
                                                          const std::set<SampleColumn>& columns) override {
    ++reads;
    requested = ids;
    EXPECT_EQ(columns, std::set<SampleColumn>{SampleColumn::power});
    std::map<std::string, LapSamplesData> out;
    for (const auto& id : ids) {
      if (auto it = power.find(id); it != power.end()) out[id].powerSamples = it->second;
    }
    return out;
  }
  std::map<std::string, RealSeries> power;
  std::vector<std::string> requested;
  int reads = 0;

 protected:
  void runInTransaction(const std::function<void(DuckDbConnection&)>&) override {}
  void runWithConnection(const std::function<void(DuckDbConnection&)>&) override {}
};

class PowerCurveBackfill : public PowerCurveStore {
 protected:
  void addPower(const std::string& sessionId, DateTime start, int seconds, double watts) {
    for (int s = 0; s <= seconds; ++s) samples_.power[sessionId].insert(start.add(std::chrono::seconds(s)), watts);
  }
  FakeSampleStore samples_;
};

TEST_F(PowerCurveBackfill, SessionsWithoutBestEffortsGetThemOnce) {
  const DateTime start = DateTime::utc(2024, 7, 1, 6);
  addSession({"ride", "Gravel Bike", start});
  addSession({"walk", "walking", start.add(std::chrono::hours(5))});  // no samples at all
  addSession({"undated", "cycling", std::nullopt});
  addSession({"done", "cycling", start});
  addPower("ride", start, 700, 210);
  PowerCurveRepository repo(*db_, uuids_, &clock_);
  repo.replaceSessionBestEfforts({point("done", 60, 300, start)}, "done");

  EXPECT_EQ(repo.backfillBestEffortsFromDuckDb(samples_).backfilledSessions, 1);
  EXPECT_EQ(samples_.requested, (std::vector<std::string>{"ride", "walk"}));
  const PowerCurveSummary curve = repo.getSessionCurve("ride", "cycling");
  ASSERT_EQ(curve.points.size(), 7u);
  EXPECT_NEAR(curve.points.back().avgPowerW, 210, 1e-9);
  EXPECT_EQ(count("SELECT COUNT(*) FROM power_best_efforts WHERE session_id = 'walk'"), 0);

  // The walk has no rows and is examined again, but yields nothing again.
  EXPECT_EQ(repo.backfillBestEffortsFromDuckDb(samples_).backfilledSessions, 0);
  EXPECT_EQ(samples_.requested, (std::vector<std::string>{"walk"}));
}

TEST_F(PowerCurveBackfill, NothingToDoWithoutSessionsOrWhenAllHaveEfforts) {
  PowerCurveRepository repo(*db_, uuids_, &clock_);
  EXPECT_EQ(repo.backfillBestEffortsFromDuckDb(samples_).backfilledSessions, 0);
  const DateTime start = DateTime::utc(2024, 7, 1, 6);
  addSession({"done", "cycling", start});
  repo.replaceSessionBestEfforts({point("done", 60, 300, start)}, "done");
  EXPECT_EQ(repo.backfillBestEffortsFromDuckDb(samples_).backfilledSessions, 0);
  EXPECT_EQ(samples_.reads, 0);
}

}  // namespace
}  // namespace kestrun::analytics
