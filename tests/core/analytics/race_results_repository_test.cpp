// Race results in the relational store: whole-second times, full overwrite on upsert, newest first, and the
// watch and cloud-sync hook after every write.
#include "core/features/training/analytics/stores/race_results_repository.h"

#include <gtest/gtest.h>

#include "analytics_store_fixture.h"

namespace kestrun::analytics {
namespace {

class RaceResultsStore : public test::AnalyticsStoreTest {
 protected:
  RaceResult result(const std::string& id, DateTime date) {
    RaceResult r;
    r.id = id;
    r.name = "City 10K";
    r.distanceMeters = 10000;
    r.time = std::chrono::seconds(2400);
    r.date = date;
    r.createdAt = DateTime::local(2025, 1, 1, 12);
    return r;
  }
};

TEST_F(RaceResultsStore, TimesAreStoredInWholeSecondsAndUpsertOverwritesEveryColumn) {
  int writes = 0;
  SqlRaceResultsRepository repo(*db_, [&] { ++writes; });
  RaceResult r = result("r1", DateTime::local(2024, 9, 1, 10));
  r.time = std::chrono::milliseconds(3723900);  // 1:02:03.9
  r.overallRank = 12;
  r.linkedSessionId = std::nullopt;
  r.source = RaceResultSource::autoDetected;
  repo.upsert(r);
  auto all = repo.getAll();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].time, std::chrono::seconds(3723));
  EXPECT_EQ(all[0].overallRank, 12);
  EXPECT_EQ(all[0].source, RaceResultSource::autoDetected);
  EXPECT_EQ(all[0].date, r.date);

  RaceResult replaced = result("r1", DateTime::local(2024, 9, 2, 10));
  replaced.name = std::nullopt;
  repo.upsert(replaced);
  all = repo.getAll();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_FALSE(all[0].overallRank);
  EXPECT_FALSE(all[0].name);
  EXPECT_EQ(all[0].source, RaceResultSource::manual);
  EXPECT_EQ(writes, 2);
}

TEST_F(RaceResultsStore, WatchEmitsNewestFirstOnEveryChangeAndDeleteOfNothingStillSignals) {
  int writes = 0;
  SqlRaceResultsRepository repo(*db_, [&] { ++writes; });
  std::vector<std::vector<std::string>> emissions;
  auto watch = repo.watchAll([&](const std::vector<RaceResult>& list) {
    std::vector<std::string> ids;
    for (const auto& r : list) ids.push_back(r.id);
    emissions.push_back(ids);
  });
  repo.upsert(result("old", DateTime::local(2023, 5, 1)));
  repo.upsert(result("new", DateTime::local(2024, 5, 1)));
  repo.remove("old");
  repo.remove("missing");
  ASSERT_GE(emissions.size(), 4u);
  EXPECT_TRUE(emissions[0].empty());
  EXPECT_EQ(emissions[2], (std::vector<std::string>{"new", "old"}));
  EXPECT_EQ(emissions.back(), (std::vector<std::string>{"new"}));
  EXPECT_EQ(writes, 4);

  const size_t before = emissions.size();
  watch.reset();
  repo.upsert(result("later", DateTime::local(2025, 5, 1)));
  EXPECT_EQ(emissions.size(), before);
}

}  // namespace
}  // namespace kestrun::analytics
