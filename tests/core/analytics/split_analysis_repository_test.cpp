// Split analysis read from a real sample store.
#include "core/features/training/analytics/stores/split_analysis_repository.h"

#include <gtest/gtest.h>

#include "../duckdb/sample_store_fixture.h"
#include "core/data/duckdb/abstract_duckdb_service.h"

namespace kestrun::analytics {
namespace {

class SplitAnalysisStore : public kestrun::testing::SampleStoreTest {
 protected:
  // Samples at the given offsets (seconds) from a fixed start, each with the given speed.
  void addSession(int64_t duckId, const std::string& id, const std::vector<double>& offsets, double speed = 3) {
    DuckDbConnection c = connection();
    c.execute("INSERT INTO session_mapping (duckdb_session_id, sqlite_session_id) VALUES (?, ?)",
              {duckId, id});
    const DateTime start = DateTime::utc(2024, 5, 1, 8);
    DuckDbAppender rows = c.queryAppender(
        "INSERT INTO training_samples (duckdb_session_id, timestamp, speed) SELECT * FROM appended_data",
        {DuckDbColumnType::bigint, DuckDbColumnType::timestamp, DuckDbColumnType::double_}, {"id", "ts", "speed"});
    for (double s : offsets) {
      rows.append(duckId).append(DuckDbTimestamp::utcForm(start.add(Duration(static_cast<int64_t>(s * 1e6)))))
          .append(speed)
          .endRow();
    }
    rows.close();
  }
  static std::vector<double> everySecond(double from, double to) {
    std::vector<double> out;
    for (double s = from; s <= to; s += 1) out.push_back(s);
    return out;
  }
};

TEST_F(SplitAnalysisStore, HalvesBySampleCountAndAPauseLengthensItsHalf) {
  addSession(1, "steady", everySecond(0, 3599));
  std::vector<double> paused = everySecond(0, 2699);
  for (double s : everySecond(2731, 3630)) paused.push_back(s);  // a 31 s pause in the second half
  addSession(2, "paused", paused, 2.5);
  SplitAnalysisRepository repo(*service_);
  const auto splits = repo.getSplitsForSessions({"steady", "paused", "steady", "missing"});
  ASSERT_EQ(splits.size(), 2u);
  EXPECT_EQ(splits.at("steady").splitType, SplitType::even);
  EXPECT_EQ(splits.at("steady").firstHalfDuration, std::chrono::seconds(1799));
  const SplitAnalysis& p = splits.at("paused");
  EXPECT_EQ(p.splitType, SplitType::positive);
  EXPECT_EQ(p.secondHalfDuration, std::chrono::seconds(1799 + 31));
  ASSERT_TRUE(p.secondHalfSpeed);
  EXPECT_NEAR(*p.secondHalfSpeed, 2.5, 1e-6);
}

TEST_F(SplitAnalysisStore, TooFewSamplesGiveNoResult) {
  addSession(1, "one", {0});
  addSession(2, "two", {0, 5});
  addSession(3, "three", {0, 5, 10});  // the middle sample belongs to the second half
  SplitAnalysisRepository repo(*service_);
  EXPECT_FALSE(repo.getSplitForSession("one"));
  EXPECT_FALSE(repo.getSplitForSession("two"));
  EXPECT_FALSE(repo.getSplitForSession("three"));  // the first half is one sample, duration 0
  EXPECT_TRUE(repo.getSplitsForSessions({}).empty());
}

TEST_F(SplitAnalysisStore, ClosedStoreGivesNothingAndQueryErrorsAreLogged) {
  kestrun::testing::LogCapture log;
  SplitAnalysisRepository repo(*service_);
  connection().execute("DROP TABLE session_mapping");
  EXPECT_TRUE(repo.getSplitsForSessions({"a"}).empty());
  EXPECT_TRUE(log.contains("Failed to get split analysis for sessions"));
  EXPECT_FALSE(repo.getSplitForSession("a"));
  EXPECT_TRUE(log.contains("Failed to get split analysis for session a"));
  service_->close();
  EXPECT_TRUE(repo.getSplitsForSessions({"a"}).empty());
}

}  // namespace
}  // namespace kestrun::analytics
