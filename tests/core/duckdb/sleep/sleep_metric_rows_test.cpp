// The sleep source of metric queries: which columns a variable selects, what each vendor's rows carry, and
// that a caller's text never reaches the SQL.
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/features/sleep/data/queries/get_sleep_for_range_map.h"
#include "core/features/sleep/data/queries/sleep_query_helpers.h"
#include "core/kernel/service_container.h"
#include "core/metric_query/metric_domain_queries.h"
#include "sleep_fixture.h"

namespace kestrun::testing {
namespace {

class SleepMetricRows : public SleepStoresTest {
 protected:
  void SetUp() override {
    SleepStoresTest::SetUp();
    storeOneNightPerSource();
  }
  std::vector<Json> rows(std::vector<std::string> variables, std::optional<std::string> integration = std::nullopt) {
    SleepRangeMapOptions o;
    o.integration = std::move(integration);
    o.variables = std::move(variables);
    return getSleepForRangeMap(db(), march(6), march(7), o);
  }
  Json only(std::vector<std::string> variables, const std::string& integration) {
    auto all = rows(std::move(variables), integration);
    EXPECT_EQ(all.size(), 1u) << integration;
    return all.empty() ? Json() : all.front();
  }
  static std::vector<std::string> keysOf(const Json& row) {
    std::vector<std::string> out;
    for (const auto& [k, v] : row.items()) out.push_back(k);
    return out;
  }
  std::vector<std::string> tables() {
    std::vector<std::string> out;
    for (const auto& r : db().select("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))
      out.push_back(r.requireText("name"));
    return out;
  }
};

TEST_F(SleepMetricRows, SourcesInTheirOrderEachWithItsCalendarDate) {
  const auto all = rows({});
  std::vector<std::string> sources;
  for (const auto& r : all) {
    sources.push_back(r["integration"]);
    EXPECT_EQ(r["sleep.calendar_date"], "2024-03-07") << r["integration"];
  }
  EXPECT_EQ(sources, (std::vector<std::string>{"oura", "polar", "garmin", "apple_health"}));
}

TEST_F(SleepMetricRows, WithoutVariablesOnlyTheBaseKeys) {
  EXPECT_EQ(keysOf(only({}, "oura")),
            (std::vector<std::string>{"id", "sleep.start_time", "sleep.end_time", "date",
                                      "sleep.provider_key", "sleep.provider_label", "integration",
                                      "sleep.calendar_date"}));
  const Json polar = only({}, "polar");
  EXPECT_EQ(polar["id"], "2024-03-07");
  EXPECT_EQ(polar["sleep.start_time"], "2024-03-06T22:30:10.000");
  const Json apple = only({}, "apple_health");
  EXPECT_EQ(apple["sleep.provider_key"], "apple_health:Kai_s_Watch");
  EXPECT_EQ(apple["sleep.provider_label"], "Apple Health / Kai's Watch");
  EXPECT_FALSE(apple.contains("sleep.source_name"));
  // Garmin rows are whole records whatever is asked.
  const Json garmin = only({}, "garmin");
  EXPECT_EQ(garmin["domainType"], "sleep");
  EXPECT_EQ(garmin["sleep.start_time"], march(6, 23).millisecondsSinceEpoch());
  EXPECT_EQ(garmin["sleep.hr_average"], 0);
}

TEST_F(SleepMetricRows, ValuesPerVendor) {
  struct Case {
    const char* integration;
    std::vector<std::string> variables;
    const char* key;
    Json expected;
  };
  const std::vector<Case> cases = {
      {"apple_health", {"sleep.deep_sleep_duration"}, "sleep.deep_sleep_duration", 5700},
      {"apple_health", {"sleep.latency"}, "sleep.latency", 720},
      // The alias selects the column; the computed span (22:00 to 06:30) then takes its key.
      {"apple_health", {"sleep.total_sleep_duration"}, "sleep.duration", 30600},
      {"apple_health", {"sleep.efficiency"}, "sleep.efficiency", 87.5},
      // Oura's duration is the bed span (8 h), not the 25,800 s asleep of its column.
      {"oura", {"sleep.duration"}, "sleep.duration", 28800},
      {"oura", {"sleep.hr_average"}, "sleep.hr_average", 52.7},
      {"oura", {"sleep.sleep_phase"}, "sleep.sleep_phase", "442310"},
      {"oura", {"sleep.start_time_from_midnight_minutes"}, "sleep.start_time_from_midnight_minutes", 1390},
      {"oura", {"sleep.weekday_number"}, "sleep.weekday_number", 4},
      {"polar", {"sleep.total_interruption_duration"}, "sleep.awake_duration", 1800},
      {"polar", {"sleep.total_interruption_duration"}, "sleep.total_interruption_duration", 1800},
      {"polar", {"sleep.sleep_charge"}, "sleep.sleep_charge", 4},
      {"polar", {"training.duration"}, "sleep.duration", 29740},
      // Garmin keeps the time asleep and takes its heart rate from the stored series when asked.
      {"garmin", {"sleep.duration"}, "sleep.duration", 28800},
      {"garmin", {"sleep.hr_average"}, "sleep.hr_average", 51},
  };
  for (const auto& c : cases) EXPECT_EQ(only(c.variables, c.integration)[c.key], c.expected) << c.key;
}

TEST_F(SleepMetricRows, NamesWithoutADefinitionSelectNothingAndNeverReachTheSql) {
  const auto before = tables();
  ASSERT_GE(before.size(), 40u);
  for (const char* variable : {"x; DROP TABLE t", "sleep.x; DROP TABLE oura_sleeps; --", "garmin.sleep.hr_average",
                               "sleep.health_data_json", "sleep.\"id\" FROM oura_sleeps; --"}) {
    for (const char* source : {"oura", "polar", "apple_health"}) {
      const Json row = only({variable}, source);
      EXPECT_EQ(keysOf(row), keysOf(only({}, source))) << variable << " " << source;
    }
  }
  EXPECT_EQ(tables(), before);

  // Kept for a look with the sqlite3 shell: build/test.sqlite.
  const std::string path = db().filePath();
  db_->close();
  db_.reset();
  const QString kept = QStringLiteral(KESTRUN_BINARY_DIR "/test.sqlite");
  QFile::remove(kept);
  EXPECT_TRUE(QFile::copy(QString::fromStdString(path), kept));
}

TEST_F(SleepMetricRows, IntegrationChoiceAndLongSleeps) {
  OuraTables(db()).upsertSleep(ouraSleep("oura-nap", march(7, 14, 0), march(7, 14, 40), "sleep").toCompanion());
  EXPECT_TRUE(rows({}, "intervals").empty());
  SleepRangeMapOptions o;
  o.integration = "polar";
  o.integrations = std::vector<std::string>{"oura", "garmin"};
  auto chosen = getSleepForRangeMap(db(), march(6), march(7), o);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0]["integration"], "polar");

  o = {};
  o.integrations = std::vector<std::string>{"garmin", "oura", "garmin", "intervals"};
  o.longSleepOnly = true;
  chosen = getSleepForRangeMap(db(), march(6), march(7), o);
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(chosen[0]["integration"], "garmin");
  EXPECT_EQ(chosen[1]["id"], "oura-1");
  o.longSleepOnly = false;
  EXPECT_EQ(getSleepForRangeMap(db(), march(6), march(7), o).size(), 3u);
}

TEST_F(SleepMetricRows, AnsweredThroughTheMetricQueryTable) {
  ServiceContainer container;
  registerSleepMetricRows(container, std::shared_ptr<KestrunDatabase>(db_.get(), [](KestrunDatabase*) {}));
  const auto query = metricDomainQueries(container).query("sleep");
  ASSERT_TRUE(query);
  const auto answered = query({march(6), march(7), {"sleep.sleep_score"}, std::vector<std::string>{"oura"}, false});
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_EQ(answered[0]["sleep.sleep_score"], 84);
}

TEST(SleepQueryHelpers, VariablesAndPrefixes) {
  EXPECT_EQ(extractFieldNamesFromVariables({"sleep.duration", "duration", "a.b.c", "training.duration"}),
            (std::vector<std::string>{"duration", "duration", "duration"}));
  EXPECT_EQ(convertToDomainPrefixed(Json::parse(R"({"garmin.sleep.hr_average": 50, "sleep.id": "x", "id": "y"})")),
            Json::parse(R"({"sleep.hr_average": 50, "sleep.id": "x", "id": "y"})"));
  EXPECT_EQ(addSleepPrefix(Json::parse(R"({"duration": 1, "id": "x", "tags": [], "sleep.type": "t"})")),
            Json::parse(R"({"sleep.duration": 1, "id": "x", "tags": [], "sleep.type": "t"})"));
}

}  // namespace
}  // namespace kestrun::testing
