// The range query as flat maps: selected columns, derived zone times and extremes, devices, splits, crumb trail
// and the miles conversion.
#include "core/features/training/sessions/training_sessions_range_map.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/features/training/analytics/zone_revision.h"
#include "core/features/training/sessions/save_training_session_use_case.h"
#include "session_store_fixture.h"
#include "support/log_capture.h"

namespace kestrun {
namespace {

using testing::makeSession;

const DateTime kStart = DateTime::utc(2024, 3, 15, 8);

// One lap of 20 s whose hr, speed and position samples are given at offsets in seconds.
TrainingSession shortSession(const std::string& id, const std::vector<std::tuple<int, int64_t, double>>& samples) {
  auto s = makeSession({.id = id, .start = kStart, .lapCount = 1, .lapSeconds = 20});
  auto& lap = s.sessions[0].laps[0];
  lap.hrSamples = {};
  lap.speedSamples = {};
  lap.powerSamples = {};
  lap.distanceSamples = {};
  lap.positionSamples = {};
  for (const auto& [at, hr, speed] : samples) {
    const DateTime t = kStart.add(std::chrono::seconds(at));
    lap.hrSamples.insert(t, hr);
    lap.speedSamples.insert(t, speed);
    lap.positionSamples.insert(t, GeoPoint{60 + at * 0.001, 24});
  }
  return s;
}

class RangeMapTest : public testing::SessionStoreTest {
 protected:
  void SetUp() override {
    SessionStoreTest::SetUp();
    settings_.heartRateZones = {{"Z1", 100, 129}, {"Z2", 130, 149}, {"Z3", 150, 169}};
    settings_.paceZones = {{"Slow", 6, 10}, {"Steady", 4, 6}, {"Fast", 0, 4}};
    settings_.powerZones = {{"P1", 0, 75}, {"P2", 75, 200}};
    settings_.ftp = 200;
    athlete_->settings = settings_;
  }
  void save(const TrainingSession& s) { ASSERT_TRUE(SaveTrainingSessionUseCase(db()).call({s}).isSuccess()); }
  std::vector<Json> query(std::optional<std::vector<std::string>> variables,
                          std::optional<std::vector<std::string>> integrations = std::nullopt,
                          DateTime from = DateTime::local(2024, 3, 14), DateTime to = DateTime::local(2024, 3, 16)) {
    return getTrainingSessionsForRangeMap(db())(from, to, {std::move(variables), std::move(integrations), {}});
  }
  AthleteSettings settings_ = AthleteSettings::defaultSettings();
};

TEST_F(RangeMapTest, WithoutVariablesOnlyTheBaseColumns) {
  save(makeSession({.start = kStart, .lapSeconds = 30}));
  const auto maps = query(std::nullopt);
  ASSERT_EQ(maps.size(), 1u);
  const Json& m = maps[0];
  std::set<std::string> keys;
  for (const auto& [k, v] : m.items()) keys.insert(k);
  EXPECT_EQ(keys, (std::set<std::string>{"training.id", "training.start_time", "training.end_time",
                                         "training.integration", "training.device_id", "training.type",
                                         "training.device_name", "training.device_type", "training.device_manufacturer",
                                         "crumbTrailLocations", "id", "integration", "domainType"}));
  EXPECT_EQ(m["training.device_name"], "fr965");
  EXPECT_EQ(m["crumbTrailLocations"], Json::array());
  EXPECT_EQ(m["domainType"], "training");
  EXPECT_EQ(m["training.start_time"], kStart.toLocal().toIso8601String());
}

TEST_F(RangeMapTest, BoundsIntegrationsAndOrder) {
  const DateTime from = DateTime::local(2024, 3, 1);
  const DateTime to = DateTime::local(2024, 3, 7);
  save(makeSession({.id = "at-start", .start = from, .lapSeconds = 10}));
  save(makeSession({.id = "23h-after-end", .start = DateTime::local(2024, 3, 7, 23), .lapSeconds = 10}));
  save(makeSession({.id = "too-late", .start = DateTime::local(2024, 3, 8, 0, 0, 1), .lapSeconds = 10}));
  auto polar = makeSession({.id = "polar", .start = DateTime::local(2024, 3, 3), .lapSeconds = 10});
  polar.integration = "polar";
  save(polar);
  std::vector<std::string> ids;
  for (const auto& m : query(std::vector<std::string>{"distance"}, std::nullopt, from, to)) ids.push_back(m["id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"23h-after-end", "polar", "at-start"}));  // newest first
  ids.clear();
  for (const auto& m : query(std::vector<std::string>{}, std::vector<std::string>{"polar", "oura"}, from, to))
    ids.push_back(m["id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"polar"}));
  EXPECT_TRUE(query(std::nullopt, std::nullopt, DateTime::local(2020, 1, 1), DateTime::local(2020, 1, 2)).empty());
}

TEST_F(RangeMapTest, ZoneSecondsMinimumHeartRateAndCrumbTrail) {
  // Heart rate in zone 2, zone 3, zone 2 at 0, 10 and 15 s; standing still at first, then 5 m/s (3:20 per km).
  save(shortSession("z", {{0, 140, 0.0}, {10, 160, 5.0}, {15, 140, 5.0}}));
  const auto maps = query(std::vector<std::string>{"training.hr_zone_2", "training.pace_zone_1", "position_samples"});
  ASSERT_EQ(maps.size(), 1u);
  const Json& m = maps[0];
  EXPECT_EQ(m["training.hr_zone_1"], 0);
  EXPECT_EQ(m["training.hr_zone_2"], 10);
  EXPECT_EQ(m["training.hr_zone_3"], 5);
  EXPECT_EQ(m["training.hr_min"], 140);
  // The first 10 s had no speed: they count in no pace zone, least of all the fastest.
  EXPECT_EQ(m["training.pace_zone_3"], 5);
  EXPECT_EQ(m["training.pace_zone_1"], 0);
  ASSERT_EQ(m["crumbTrailLocations"].size(), 3u);
  const auto first = CrumbTrailLocation::fromMap(m["crumbTrailLocations"][0]);
  EXPECT_DOUBLE_EQ(first.latitude, 60.0);
  EXPECT_TRUE(first.timestamp.isAtSameMomentAs(kStart));
  EXPECT_FALSE(m.contains("training.position_samples"));  // a sample-series variable adds no column
}

TEST_F(RangeMapTest, MilesConvertDistanceSpeedAndBothPaces) {
  auto s = shortSession("m", {{0, 140, 10.0}, {10, 140, 10.0}});
  s.totalDistance = 10000;
  s.speedAvg = 10;
  s.speedMax = 10;
  s.paceAverage = 100;
  save(s);
  const std::vector<std::string> vars = {"training.distance", "speed_average", "training.speed_max",
                                         "training.pace_average", "training.pace_max"};
  const auto metric = query(vars)[0];
  EXPECT_DOUBLE_EQ(metric["training.distance"].get<double>(), 10000);
  EXPECT_DOUBLE_EQ(metric["training.pace_max"].get<double>(), 100);

  settings_.speedUnit = SpeedUnit::miles;
  athlete_->settings = settings_;
  const auto miles = query(vars)[0];
  EXPECT_NEAR(miles["training.distance"].get<double>(), 6.21371, 1e-9);
  EXPECT_NEAR(miles["training.speed_average"].get<double>(), 22.3694, 1e-9);
  EXPECT_NEAR(miles["training.speed_max"].get<double>(), 22.3694, 1e-9);
  EXPECT_NEAR(miles["training.pace_average"].get<double>(), 160.934, 1e-9);
  EXPECT_NEAR(miles["training.pace_max"].get<double>(), 160.934, 1e-9);
}

TEST_F(RangeMapTest, SettingsComeFromTheCallerTheRepositoryOrTheDefaults) {
  auto s = shortSession("m", {{0, 140, 10.0}, {10, 140, 10.0}});
  s.totalDistance = 10000;
  save(s);
  const DateTime from = DateTime::local(2024, 3, 14), to = DateTime::local(2024, 3, 16);
  auto query = getTrainingSessionsForRangeMap(db());
  AthleteSettings miles = settings_;
  miles.speedUnit = SpeedUnit::miles;
  EXPECT_NEAR(query(from, to, {std::vector<std::string>{"distance"}, std::nullopt, miles})[0]["training.distance"]
                  .get<double>(),
              6.21371, 1e-9);

  ServiceContainer::instance().remove<AbstractAthleteSettingsRepository>();
  testing::LogCapture log;
  const auto m = query(from, to, {std::vector<std::string>{"distance"}, std::nullopt, std::nullopt})[0];
  EXPECT_EQ(m["training.distance"], 10000.0);
  EXPECT_TRUE(
      log.contains("[getTrainingSessionsForRangeMap] AbstractAthleteSettingsRepository not registered; "
                   "using default athlete settings"));
}

TEST_F(RangeMapTest, OnlyNamesOfTheVariableTableReachTheQuery) {
  auto s = makeSession({.start = kStart, .lapSeconds = 10});
  s.polarCardioLoad = 42.5;
  save(s);
  const auto m = query(std::vector<std::string>{"training.cardio_load", "training.bogus; DROP TABLE x",
                                                "training.hr_zone_9x", "custom.weird.name"})[0];
  EXPECT_EQ(m["training.cardio_load"], 42.5);
  EXPECT_EQ(m["training.polar_cardio_load"], 42.5);
  EXPECT_FALSE(m.contains("training.bogus; DROP TABLE x"));
  EXPECT_EQ(count("SELECT COUNT(*) AS c FROM training_sessions"), 1);
}

TEST_F(RangeMapTest, APlaceholderDeviceGivesNoDeviceKeys) {
  save(makeSession({.start = kStart, .lapSeconds = 10, .withDevice = false}));
  const auto m = query(std::vector<std::string>{"distance"})[0];
  EXPECT_EQ(m["training.device_id"], kPlaceholderDeviceId);
  EXPECT_FALSE(m.contains("training.device_name"));
}

TEST_F(RangeMapTest, SplitsWhenAsked) {
  save(makeSession({.start = kStart, .lapCount = 2, .lapSeconds = 60}));
  const auto plain = query(std::vector<std::string>{"distance"})[0];
  EXPECT_FALSE(plain.contains("training.kestrun_split_type"));
  const auto m = query(std::vector<std::string>{"training.kestrun_split_type"})[0];
  ASSERT_TRUE(m.contains("training.kestrun_split_type"));
  EXPECT_EQ(m["training.kestrun_split_type"], "even");  // steady 3 m/s throughout
  EXPECT_TRUE(m["training.kestrun_split_difference_percent"].is_number());
}

class OneRevision : public analytics::ZoneRevisionRepository {
 public:
  analytics::ZoneRevision revision;
  std::optional<analytics::ZoneRevision> getRevision(const std::string& id) override {
    return id == revision.id ? std::optional(revision) : std::nullopt;
  }
  std::vector<analytics::ZoneRevision> getRevisions(analytics::SportType, analytics::ZoneType) override { return {}; }
  void saveRevision(const analytics::ZoneRevision&) override {}
  void setEndDate(const std::string&, const DateTime&) override {}
  void deleteRevision(const std::string&) override {}
};

TEST_F(RangeMapTest, ARevisionOfOneZoneTypeReplacesOnlyThoseZones) {
  save(shortSession("r", {{0, 140, 5.0}, {10, 160, 5.0}, {20, 140, 5.0}}));
  db().execute(
      "INSERT INTO zone_revisions (id, name, sport, zone_type, start_date, created_at) VALUES ('rev', 'r', 0, 2, 0, "
      "0)");
  db().execute("UPDATE training_sessions SET zone_revision_id = 'rev'");
  auto revisions = std::make_shared<OneRevision>();
  revisions->revision.id = "rev";
  revisions->revision.zoneType = analytics::ZoneType::pace;
  revisions->revision.definitions = {{std::nullopt, 1, "Everything", analytics::IntensityLevel::low, 0, 100}};
  ServiceContainer::instance().put<analytics::ZoneRevisionRepository>(revisions);
  const auto m = query(std::vector<std::string>{"hr_zone_1", "pace_zone_1"})[0];
  ServiceContainer::instance().remove<analytics::ZoneRevisionRepository>();
  EXPECT_EQ(m["training.pace_zone_1"], 20);  // the revision's single pace zone
  EXPECT_FALSE(m.contains("training.pace_zone_2"));
  EXPECT_EQ(m["training.hr_zone_3"], 10);  // heart-rate zones still from the settings
}

}  // namespace
}  // namespace kestrun
