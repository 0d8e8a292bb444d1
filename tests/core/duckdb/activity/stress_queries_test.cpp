// The stress source of metric queries: Garmin's counted stress and recovery times and verdict, the order and
// filtering of the three sources, and the Intervals wellness rows that only certain metrics ask for.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/data/database/tables/garmin_apple_intervals_tables.h"
#include "core/data/database/tables/oura_polar_tables.h"
#include "core/features/stress/data/stress_queries.h"
#include "core/kernel/service_container.h"
#include "core/metric_query/metric_domain_queries.h"
#include "../sleep/sleep_fixture.h"

namespace kestrun::testing {
namespace {

TEST(StressQueries, GarminLevelsCountSixtySecondsEachAndGiveTheVerdict) {
  struct Case {
    const char* levels;
    double high;
    double recovery;
    const char* verdict;
  };
  const Case cases[] = {
      {R"({"0":75,"180":80,"360":20,"540":50})", 120, 60, "Elevated stress"},  // 120 is not above twice 60
      {R"({"0":75})", 60, 0, "High stress day"},
      {R"({})", 0, 0, "Balanced"},
      {R"({"0":10})", 0, 60, "Good recovery"},
      {R"({"0":-1,"60":-2,"120":75})", 60, 120, "Good recovery"},  // negative codes count as recovery
      {R"({"0":70,"60":30})", 0, 0, "Balanced"},                   // the bounds count for neither
      {R"({"0":75.5,"60":"80","120":null})", 0, 0, "Balanced"},     // only whole numbers count
      {"not json", 0, 0, "Balanced"},
      {"[75, 80]", 0, 0, "Balanced"},
  };
  for (const auto& c : cases) {
    GarminStressEntity row = garminStress("g1", march(5));
    row.timeOffsetStressLevelValues = c.levels;
    const StressModel s = stressFromGarmin(row);
    EXPECT_EQ(s.stressHigh, c.high) << c.levels;
    EXPECT_EQ(s.recoveryHigh, c.recovery) << c.levels;
    EXPECT_EQ(s.daySummary, c.verdict) << c.levels;
    EXPECT_EQ(s.integration, "garmin");
    EXPECT_EQ(s.id, "g1");
    EXPECT_EQ(s.date, march(5));
    EXPECT_EQ(s.cardioLoad, std::nullopt);
  }
}

class StressQueriesFromStore : public SleepStoresTest {
 protected:
  void SetUp() override {
    SleepStoresTest::SetUp();
    OuraStressEntity oura = ouraStress("o-5", march(5));
    oura.level = "solid";
    OuraTables(db()).upsertStress(oura.toCompanion());
    OuraTables(db()).upsertStress(ouraStress("o-6", march(6)).toCompanion());
    PolarTables(db()).upsertCardioLoad(polarCardioLoad(march(5)).toCompanion());
    GarminStressEntity garmin = garminStress("g-5", march(5));
    garmin.timeOffsetStressLevelValues = R"({"0":75,"180":80,"360":20,"540":50})";
    GarminTables(db()).saveStress(garmin.toCompanion());
    IntervalsStressesCompanion day;
    day.id = "2024-03-05";
    day.date = march(5);
    day.stress = 3;
    day.fatigue = 2;
    day.soreness = 4;
    day.mood = std::optional<std::string>("good");
    IntervalsTables(db()).upsertStress(day);
    // Outside the range.
    OuraTables(db()).upsertStress(ouraStress("o-9", march(9)).toCompanion());
  }
  std::vector<Json> rows(std::optional<std::vector<std::string>> integrations,
                         std::optional<std::vector<std::string>> variables) {
    return getStressForRangeMap(db(), march(5), march(7), integrations, variables);
  }
  static std::vector<std::string> sources(const std::vector<Json>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r["stress.integration"].get<std::string>() + ":" + r["stress.id"].get<std::string>());
    return out;
  }
};

TEST_F(StressQueriesFromStore, SourcesInOrderNewestFirstEachAsItsOwnRow) {
  const auto records = getStressForRange(db(), march(5), march(7));
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].id, "o-6");
  EXPECT_EQ(records[1].resilienceLevel, "solid");
  EXPECT_EQ(records[2].integration, "polar");
  EXPECT_EQ(records[2].stressHigh, 0);
  EXPECT_EQ(records[2].daySummary, "");
  EXPECT_EQ(records[2].cardioLoad, 55.5);
  EXPECT_EQ(records[2].cardioLoadStatus, "PRODUCTIVE");
  EXPECT_EQ(records[3].daySummary, "Elevated stress");

  const auto all = rows(std::nullopt, std::vector<std::string>{"stress.stress_high"});
  EXPECT_EQ(sources(all), (std::vector<std::string>{"oura:o-6", "oura:o-5", "polar:" + polarCardioLoad(march(5)).id,
                                                     "garmin:g-5"}));
  const Json& polar = all[2];
  EXPECT_EQ(polar["domainType"], "stress");
  EXPECT_EQ(polar["stress.stress_high"], 0.0);
  EXPECT_EQ(polar["stress.training_load_cardio"], 55.5);
  EXPECT_EQ(polar["stress.date"], march(5).millisecondsSinceEpoch());
  EXPECT_EQ(all[3]["stress.stress_high"], 120.0);
  EXPECT_EQ(all[3]["stress.recovery_high"], 60.0);
}

TEST_F(StressQueriesFromStore, IntervalsRowsOnlyForTheirMetricsAndIntegrations) {
  struct Case {
    const char* name;
    std::optional<std::vector<std::string>> integrations;
    std::vector<std::string> variables;
    std::vector<std::string> expected;
  };
  const std::string polarId = "polar:" + polarCardioLoad(march(5)).id;
  const Case cases[] = {
      {"stress only", std::nullopt, {"stress.stress_high"}, {"oura:o-6", "oura:o-5", polarId, "garmin:g-5"}},
      {"fatigue", std::nullopt, {"stress.fatigue"},
       {"oura:o-6", "oura:o-5", polarId, "garmin:g-5", "intervals:2024-03-05"}},
      {"garmin alone", std::vector<std::string>{"garmin"}, {"stress.fatigue"}, {"garmin:g-5"}},
      {"intervals alone", std::vector<std::string>{"intervals"}, {"stress.intervals_mood"}, {"intervals:2024-03-05"}},
      {"intervals without its metric", std::vector<std::string>{"intervals"}, {"stress.stress_high"}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(sources(rows(c.integrations, c.variables)), c.expected) << c.name;

  const Json intervals = rows(std::nullopt, std::vector<std::string>{"stress.fatigue"}).back();
  std::vector<std::string> keys;
  for (const auto& [k, v] : intervals.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"domainType", "stress.id", "stress.date", "stress.integration",
                                            "stress.intervals_fatigue", "stress.intervals_soreness",
                                            "stress.intervals_mood", "stress.fatigue"}));
  EXPECT_EQ(intervals["stress.fatigue"], 2);
  EXPECT_EQ(intervals["stress.intervals_mood"], "good");
}

TEST_F(StressQueriesFromStore, RegisteredAsTheStressSourceOfMetricQueries) {
  ServiceContainer container;
  auto shared = std::shared_ptr<KestrunDatabase>(db_.get(), [](KestrunDatabase*) {});
  registerStressMetricRows(container, shared);
  const auto query = metricDomainQueries(container).query("stress");
  ASSERT_TRUE(query);
  const auto answer = query({march(5), march(7), {"stress.stress_high"}, std::vector<std::string>{"oura"}, false});
  EXPECT_EQ(sources(answer), (std::vector<std::string>{"oura:o-6", "oura:o-5"}));
  container.deleteAll();
}

}  // namespace
}  // namespace kestrun::testing
