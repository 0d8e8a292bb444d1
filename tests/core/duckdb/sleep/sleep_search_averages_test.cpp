// The sleep search list and the cached 28-day averages.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/features/sleep/data/queries/get_sleep_search_results.h"
#include "core/features/sleep/domain/utils/get_average_for_field.h"
#include "core/kernel/clock.h"
#include "sleep_fixture.h"

namespace kestrun::testing {
namespace {

class SleepSearchAndAverages : public SleepStoresTest {
 protected:
  void SetUp() override {
    SleepStoresTest::SetUp();
    setClock(clock_);
  }
  void TearDown() override {
    setClock(nullptr);
    SleepStoresTest::TearDown();
  }
  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>(march(10, 12));
};

TEST_F(SleepSearchAndAverages, NothingStored) {
  EXPECT_TRUE(getSleepSearchResults(db()).empty());
  EXPECT_EQ(getAverageForSleepFields(db(), {"hr_average", "sleep_score"}),
            Json::parse(R"({"hr_average": 0, "sleep_score": 0})"));
}

TEST_F(SleepSearchAndAverages, SearchListsEveryNightWithItsProvider) {
  storeOneNightPerSource();
  OuraTables(db()).upsertSleep(ouraSleep("oura-8", march(8, 23, 0), march(9, 7, 0)).toCompanion());
  const auto results = getSleepSearchResults(db());
  ASSERT_EQ(results.size(), 5u);
  EXPECT_EQ(results[0].id, "oura-8");
  std::map<std::string, SleepSessionSearchResult> byId;
  for (const auto& r : results) byId[r.id] = r;
  const auto& polar = byId.at("2024-03-07-polar");
  EXPECT_EQ(polar.duration, 3600 + 14400 + 5400);
  EXPECT_EQ(polar.providerKey(), "integration:polar");
  EXPECT_EQ(byId.at("oura-1").hrAvg, 52);  // 52.7 cut toward zero
  EXPECT_EQ(byId.at("oura-1").readinessScore, 77);
  EXPECT_EQ(byId.at("garmin-1").providerLabel(), "Garmin");
  EXPECT_FALSE(byId.at("garmin-1").hrAvg);
  const auto& apple = byId.at("apple-1");
  EXPECT_EQ(apple.duration, 420 * 60);
  EXPECT_EQ(apple.deepSleepDuration, 5700);
  EXPECT_EQ(apple.providerLabel(), "Apple Health / Kai's Watch");
  EXPECT_EQ(apple.date, march(7));
}

TEST_F(SleepSearchAndAverages, AveragesOverTheLastFourWeeksCachedFiveMinutesAndClearedBySaves) {
  storeOneNightPerSource();
  // Heart rate: Oura 52, Polar 54, Apple Health 56 and Garmin 0 (no series on the range path).
  const Json first = getAverageForSleepFields(db(), {"sleep_score", "hr_average", "latency"});
  EXPECT_EQ(first, Json::parse(R"({"sleep_score": 81.0, "hr_average": 40.5})"));

  // A new night within five minutes is not seen until the cache is cleared or expires.
  auto extra = appleSleep("apple-2", march(9, 22, 0), march(10, 6, 0));
  extra.heartRateAvg = 40;
  AppleHealthTables(db()).upsertSleep(extra.toCompanion());
  clock_->advance(std::chrono::seconds(299));
  EXPECT_EQ(getAverageForSleepFields(db(), {"hr_average"})["hr_average"], 40.5);
  clock_->advance(std::chrono::seconds(1));
  EXPECT_EQ(getAverageForSleepFields(db(), {"hr_average"})["hr_average"], 40.4);

  AppleHealthTables(db()).upsertSleep(appleSleep("apple-3", march(8, 22, 0), march(9, 6, 0)).toCompanion());
  EXPECT_EQ(getAverageForSleepFields(db(), {"hr_average"})["hr_average"], 40.4);
  clearSleepAverageCache();  // what every saver does after a save
  EXPECT_NEAR(getAverageForSleepFields(db(), {"hr_average"})["hr_average"].get<double>(), 202.0 / 6, 1e-9);
}

}  // namespace
}  // namespace kestrun::testing
