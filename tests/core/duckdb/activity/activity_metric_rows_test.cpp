// The activity source of metric queries: which columns each metric selects per vendor, what each vendor's
// rows carry, that a vendor lacking a column still answers, and that a caller's text never reaches the SQL.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/data/database/tables/garmin_apple_intervals_tables.h"
#include "core/data/database/tables/oura_polar_tables.h"
#include "core/data/duckdb/activity/activity_sample_writer.h"
#include "core/features/activity/data/queries/activity_metric_rows.h"
#include "core/kernel/service_container.h"
#include "core/metric_query/metric_domain_queries.h"
#include "../sleep/sleep_fixture.h"

namespace kestrun::testing {
namespace {

using Names = std::vector<std::string>;

ActivityColumnPlan plan(Names variables, bool getSamples = false) {
  return planActivityColumns({getSamples, std::nullopt, std::move(variables)});
}

TEST(ActivityMetricRows, ColumnTableAndPerVendorLists) {
  EXPECT_EQ(activityVariableToColumnMap().size(), 32u);
  ASSERT_NE(findActivityColumn("calories_total"), nullptr);
  EXPECT_EQ(findActivityColumn("calories_total")->columnFor("garmin"), "bmr_kilocalories");
  EXPECT_EQ(findActivityColumn("non_wear_time")->columnFor("garmin"), "non_wear_time");  // the generic fallback

  struct Case {
    const char* name;
    Names variables;
    Names oura, polar, garmin;
  };
  const Case cases[] = {
      {"generic", {"activity.steps"}, {"id", "day", "steps"}, {"id", "date", "active_steps"},
       {"summary_id", "day", "steps"}},
      {"vendor prefix", {"garmin.activity.steps"}, {"id", "day"}, {"id", "date"}, {"summary_id", "day", "steps"}},
      {"unknown prefix", {"apple.activity.steps"}, {"id", "day"}, {"id", "date"}, {"summary_id", "day"}},
      {"integration", {"activity.integration"}, {"id", "day"}, {"id", "date"}, {"summary_id", "day"}},
      {"heart rate names", {"activity.average_heart_rate"}, {"id", "day", "average_heart_rate"},
       {"id", "date", "average_heart_rate"}, {"summary_id", "day", "average_heart_rate_in_beats_per_minute"}},
      {"scoped to Oura", {"activity.score", "activity.score"}, {"id", "day", "score"}, {"id", "date"},
       {"summary_id", "day"}},
      {"active minutes", {"activity.active_time_minutes"},
       {"id", "day", "low_activity_time", "medium_activity_time", "high_activity_time"}, {"id", "date", "duration"},
       {"summary_id", "day", "active_time_minutes"}},
      {"not a metric", {"activity.steps; DROP TABLE oura_activity_summary"}, {"id", "day"}, {"id", "date"},
       {"summary_id", "day"}},
  };
  for (const auto& c : cases) {
    const auto p = plan(c.variables);
    EXPECT_EQ(p.oura, c.oura) << c.name;
    EXPECT_EQ(p.polar, c.polar) << c.name;
    EXPECT_EQ(p.garmin, c.garmin) << c.name;
  }
  EXPECT_TRUE(plan({"activity.active_time_minutes"}).ouraActiveTime);

  // Sample flags: a samples metric or getSamples, limited by the prefix; "integration" sets none.
  const auto samples = plan({"oura.activity.met_samples"});
  EXPECT_TRUE(samples.ouraSamples);
  EXPECT_FALSE(samples.polarSamples || samples.garminSamples);
  const auto unknown = plan({"apple.activity.steps"}, true);
  EXPECT_FALSE(unknown.ouraSamples || unknown.polarSamples || unknown.garminSamples);
  EXPECT_FALSE(plan({"activity.integration"}, true).ouraSamples);
  const auto defaults = planActivityColumns({true, std::nullopt, std::nullopt});
  EXPECT_EQ(defaults.oura.size(), 15u);
  EXPECT_EQ(defaults.polar.size(), 13u);
  EXPECT_EQ(defaults.garmin.size(), 13u);
  EXPECT_TRUE(defaults.ouraSamples && defaults.polarSamples && defaults.garminSamples);
}

class ActivityMetricRowsFromStore : public SleepStoresTest {
 protected:
  void SetUp() override {
    SleepStoresTest::SetUp();
    OuraActivity oura = ouraActivity("oura-5", march(5));
    oura.lowActivityTime = 400;
    oura.mediumActivityTime = 1000;
    oura.highActivityTime = 500;
    oura.nonWearTime = 1200;
    OuraTables(db()).upsertActivity(oura.toCompanion());
    PolarActivity polar = polarActivity(1, march(5));
    polar.duration = "PT1H30M";
    polar.nonWearTimeSeconds = 600;
    PolarTables(db()).upsertActivity(polar.toCompanion());
    PolarActivity empty = polarActivity(2, march(7));
    empty.duration = "";
    PolarTables(db()).upsertActivity(empty.toCompanion());
    GarminDailyActivity garmin = garminDay("garmin-5", march(5));
    garmin.bmrKilocalories = 1700;
    garmin.activeKilocalories = 500;
    GarminTables(db()).upsertDailyActivity(garmin.toCompanion());
  }
  std::vector<Json> rows(Names variables, std::optional<Names> integrations = std::nullopt, bool samples = false,
                         DateTime end = march(5)) {
    return getActivitySummariesForRangeMap(db(), march(5), end, {samples, std::move(integrations), std::move(variables)});
  }
  static Names sources(const std::vector<Json>& rows) {
    Names out;
    for (const auto& r : rows) out.push_back(r["integration"]);
    return out;
  }
};

TEST_F(ActivityMetricRowsFromStore, ActiveMinutesPerVendor) {
  const auto all = rows({"activity.active_time_minutes"}, std::nullopt, false, march(6));
  ASSERT_EQ(sources(all), (Names{"oura", "polar", "polar"}));
  EXPECT_EQ(all[0]["activity.active_time_minutes"], 31);  // (400 + 1000 + 500) s
  EXPECT_EQ(all[1]["activity.active_time_minutes"], 90);  // "PT1H30M"
  EXPECT_EQ(all[2]["activity.active_time_minutes"], 0);   // empty duration
  EXPECT_FALSE(all[1].contains("activity.duration"));
  EXPECT_EQ(all[0]["activity.date"], "2024-03-05T00:00:00.000");
  EXPECT_EQ(all[0]["activity.id"], "oura-5");
  EXPECT_EQ(all[0]["domainType"], "activity");
}

TEST_F(ActivityMetricRowsFromStore, GarminOnlyWhenNamedAndAnsweringWithoutColumnsItLacks) {
  EXPECT_EQ(sources(rows({"activity.floors_climbed"})), (Names{"oura", "polar"}));
  EXPECT_TRUE(rows({"activity.steps"}, Names{}).empty());

  const auto all = rows({"activity.non_wear_time"}, Names{"oura", "polar", "garmin"});
  ASSERT_EQ(sources(all), (Names{"oura", "polar", "garmin"}));
  EXPECT_EQ(all[0]["activity.non_wear_time"], 1200);
  EXPECT_EQ(all[1]["activity.non_wear_time"], 600);
  EXPECT_FALSE(all[2].contains("activity.non_wear_time"));
  EXPECT_EQ(all[2]["activity.id"], "garmin-5");

  const auto calories = rows({"activity.calories_total"}, Names{"garmin"});
  ASSERT_EQ(calories.size(), 1u);
  EXPECT_EQ(calories[0]["activity.calories_bmr"], 1700);
  EXPECT_FALSE(calories[0].contains("activity.calories_total"));

  // A hostile name selects nothing and breaks nothing.
  EXPECT_EQ(rows({"activity.steps\"; DROP TABLE oura_activity_summary; --"}).size(), 2u);
  EXPECT_EQ(rows({"activity.steps"})[0]["activity.steps"], 8500);
}

TEST_F(ActivityMetricRowsFromStore, WindowEndsADayAfterTheEndAndSamplesAttachByDay) {
  OuraTables(db()).upsertActivity(ouraActivity("oura-7", march(6)).toCompanion());
  OuraTables(db()).upsertActivity(ouraActivity("oura-8", march(6, 0, 0, 1)).toCompanion());
  saveOuraActivitySamples("oura-5", "1.5,2.5", "low,high", march(5, 8), 60);
  const auto withSamples = rows({"activity.steps"}, Names{"oura"}, true);
  ASSERT_EQ(withSamples.size(), 2u);  // 5 March and exactly 24 hours after the end
  const Json& samples = withSamples[0]["activity.duckdb_samples"];
  ASSERT_TRUE(samples.is_array());
  ASSERT_FALSE(samples.empty());
  EXPECT_EQ(samples[0]["metric"], "met");
  EXPECT_EQ(samples[0]["value"], 1.5);
  EXPECT_FALSE(withSamples[1].contains("activity.duckdb_samples"));
  Names keys;
  for (const auto& [k, v] : withSamples[0].items()) keys.push_back(k);
  EXPECT_EQ(keys, (Names{"activity.id", "activity.date", "activity.steps", "activity.activity_classes",
                         "activity.met_samples", "activity.met_sample_interval", "activity.met_sample_time_stamp",
                         "activity.duckdb_samples", "domainType", "integration"}));
}

TEST_F(ActivityMetricRowsFromStore, RegisteredAsTheActivitySourceOfMetricQueries) {
  ServiceContainer container;
  registerActivityMetricRows(container, std::shared_ptr<KestrunDatabase>(db_.get(), [](KestrunDatabase*) {}));
  const auto query = metricDomainQueries(container).query("activity");
  ASSERT_TRUE(query);
  const auto answer = query({march(5), march(5), {"activity.steps"}, std::vector<std::string>{"garmin"}, false});
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(answer[0]["activity.steps"], 8500);
  container.deleteAll();
}

}  // namespace
}  // namespace kestrun::testing
