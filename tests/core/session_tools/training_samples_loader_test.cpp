#include "core/features/training/session_tools/training_samples_loader.h"

#include <gtest/gtest.h>

#include "core/kernel/service_container.h"
#include "core/session_tools/session_fixtures.h"
#include "support/log_capture.h"

namespace kestrun {
namespace {

using namespace session_tools_test;

class SampleLoading : public ::testing::Test {
 protected:
  void SetUp() override { ServiceContainer::instance().put<AbstractDuckDbService>(store); }
  void TearDown() override { ServiceContainer::instance().remove<AbstractDuckDbService>(); }

  std::shared_ptr<FakeSampleStore> store = std::make_shared<FakeSampleStore>();
};

TEST_F(SampleLoading, LoadsAllSessionsInOneReadWithAllColumnsByDefault) {
  store->samples["a"].hrSamples.insert(at(0), 140);
  store->samples["b"].powerSamples.insert(at(1), 250.0);
  const auto result = getTrainingSamples({"a", "b"});
  ASSERT_EQ(store->idRequests.size(), 1u);
  EXPECT_EQ(store->idRequests[0], (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(store->columnRequests[0].size(), 21u);
  ASSERT_EQ(result.size(), 2u);
  EXPECT_EQ(*result.at("a").hrSamples.find(at(0)), 140);
  EXPECT_EQ(*result.at("b").powerSamples.find(at(1)), 250.0);

  getTrainingSamples({"a"}, {SampleColumn::speed});
  EXPECT_EQ(store->columnRequests[1], std::set<SampleColumn>{SampleColumn::speed});
}

TEST_F(SampleLoading, NoIdsNeverReachTheStore) {
  EXPECT_TRUE(getTrainingSamples({}).empty());
  EXPECT_TRUE(store->idRequests.empty());
}

TEST_F(SampleLoading, AMissingNotReadyOrFailingStoreGivesNothingAndSaysWhy) {
  struct Case {
    const char* name;
    bool registered, initialized, fail;
    const char* log;
  };
  const Case cases[] = {
      {"not registered", false, true, false,
       "[getTrainingSamples] DuckDB service not registered, no training samples available"},
      {"not initialised", true, false, false,
       "[getTrainingSamples] DuckDB not initialized, no training samples available"},
      {"read fails", true, true, true, "[getTrainingSamples] Failed to load training samples from DuckDB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store->initialized = c.initialized;
    store->fail = c.fail;
    if (!c.registered) ServiceContainer::instance().remove<AbstractDuckDbService>();
    kestrun::testing::LogCapture log;
    EXPECT_TRUE(getTrainingSamples({"a"}).empty());
    EXPECT_TRUE(getMultipleSessionsSamplesByVariable({"a"}, {"hr"}).find("a")->empty());
    EXPECT_TRUE(log.contains(c.log)) << (log.lines().empty() ? "" : log.lines().back());
    if (!c.registered) ServiceContainer::instance().put<AbstractDuckDbService>(store);
  }
}

TEST(RangeQueryColumns, FollowTheVariablesAndTheFlags) {
  using C = SampleColumn;
  struct Case {
    std::vector<std::string> variables;
    bool hr, position, power, speed;
    std::optional<std::set<C>> expected;
  };
  const Case cases[] = {
      {{"training.hr_zone_3", "training.total_distance"}, false, false, false, false, std::set{C::hr, C::distance}},
      {{}, true, true, true, true, std::nullopt},
      {{"training.pace_max"}, false, false, false, false, std::set{C::speed}},
      {{"training.hr_min"}, false, false, false, false, std::set<C>{}},
      {{"training.hr_min"}, true, false, false, false, std::set{C::hr}},
      {{"hr_samples", "speed_samples", "position_samples", "altitude_samples", "distance_samples", "cadence_samples",
        "power_samples"},
       false, false, false, false, std::set{C::hr, C::speed, C::position, C::altitude, C::distance, C::cadence, C::power}},
      {{"training.pace_zone_1", "a.b.power_zone_4"}, false, false, false, false, std::set{C::speed, C::power}},
      {{"training.HR_SAMPLES", "training.unknown_metric"}, false, false, false, false, std::set<C>{}},
      {{"training.calories"}, false, true, true, true, std::set{C::speed, C::position, C::power}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.variables));
    EXPECT_EQ(trainingSampleColumnsForRangeQuery(c.variables, c.hr, c.position, c.power, c.speed), c.expected);
  }
}

TEST_F(SampleLoading, VariablesGivePaceLatitudeAndThePlainSeries) {
  auto& a = store->samples["a"];
  a.speedSamples.insert(at(0), 4.0);
  a.speedSamples.insert(at(1), 0.0);
  a.positionSamples.insert(at(0), {60.17, 24.94});
  a.positionSamples.insert(at(1), {60.18, 24.95});
  a.hrSamples.insert(at(0), 150);

  const auto result = getMultipleSessionsSamplesByVariable({"a"}, {"pace", "latitude", "longitude", "position", "hr", "bogus"});
  EXPECT_EQ(store->columnRequests.back(), (std::set{SampleColumn::speed, SampleColumn::position, SampleColumn::hr}));
  const auto& entry = *result.find("a");
  ASSERT_EQ(entry.size(), 5u);  // no entry for "bogus"
  EXPECT_EQ(std::get<RealSeries>(*entry.find("pace")), (RealSeries{{at(0), 250.0}, {at(1), 0.0}}));
  EXPECT_EQ(std::get<RealSeries>(*entry.find("latitude")), (RealSeries{{at(0), 60.17}, {at(1), 60.18}}));
  EXPECT_EQ(std::get<RealSeries>(*entry.find("longitude")), (RealSeries{{at(0), 24.94}, {at(1), 24.95}}));
  EXPECT_EQ(std::get<PositionSeries>(*entry.find("position")), a.positionSamples);
  EXPECT_EQ(std::get<IntSeries>(*entry.find("hr")), (IntSeries{{at(0), 150}}));
  std::vector<std::string> order;
  for (const auto& [name, series] : entry) order.push_back(name);
  EXPECT_EQ(order, (std::vector<std::string>{"pace", "latitude", "longitude", "position", "hr"}));
}

TEST_F(SampleLoading, UnknownOrMiscasedVariablesReadNothing) {
  EXPECT_TRUE(getMultipleSessionsSamplesByVariable({"a"}, {"HR"}).empty());
  EXPECT_TRUE(getMultipleSessionsSamplesByVariable({"a"}, {}).empty());
  EXPECT_TRUE(getMultipleSessionsSamplesByVariable({}, {"hr"}).empty());
  EXPECT_TRUE(store->idRequests.empty());
}

TEST_F(SampleLoading, SessionsWithoutSamplesHaveEmptyEntriesInTheGivenOrder) {
  store->samples["b"].hrSamples.insert(at(0), 120);
  const auto result = getMultipleSessionsSamplesByVariable({"c", "b", "a"}, {"hr"});
  std::vector<std::string> ids;
  for (const auto& [id, entry] : result) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_TRUE(result.find("a")->empty());
  EXPECT_TRUE(result.find("c")->empty());
  EXPECT_EQ(result.find("b")->size(), 1u);

  EXPECT_TRUE(getSessionSamplesByVariable("a", {"hr"}).empty());
  EXPECT_EQ(std::get<IntSeries>(*getSessionSamplesByVariable("b", {"hr"}).find("hr")), (IntSeries{{at(0), 120}}));
}

}  // namespace
}  // namespace kestrun
