// The similar-sessions search over the relational store's session reads and the tag repository, with the
// series coming from a registered sample store.
#include <gtest/gtest.h>

#include "core/data/database/generated/planning_tables.h"
#include "core/data/database/generated/training_tables.h"
#include "core/database/database_fixture.h"
#include "core/features/tags/sql_tag_repository.h"
#include "core/features/training/session_tools/similar_sessions.h"
#include "core/kernel/service_container.h"
#include "core/session_tools/session_fixtures.h"
#include "core/settings/athlete/athlete_settings_repository.h"

namespace kestrun {
namespace {

using namespace session_tools_test;

class DefaultAthlete : public AbstractAthleteSettingsRepository {
 public:
  AthleteSettings settings = AthleteSettings::defaultSettings();
  AthleteSettings loadAthleteSettings() override { return settings; }
  void saveAthleteSettings(const AthleteSettings&) override {}
};

class SimilarSessionsOverTheStore : public testing::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    auto& c = ServiceContainer::instance();
    c.put<KestrunDatabase>(std::shared_ptr<KestrunDatabase>(&db(), [](KestrunDatabase*) {}));
    c.put<AbstractDuckDbService>(samples);
    c.put<AbstractAthleteSettingsRepository>(athlete);
    c.put<AbstractTagRepository>(std::make_shared<SqlTagRepository>(db()));
  }
  void TearDown() override {
    auto& c = ServiceContainer::instance();
    c.remove<AbstractTagRepository>();
    c.remove<AbstractAthleteSettingsRepository>();
    c.remove<AbstractDuckDbService>();
    c.remove<KestrunDatabase>();
    DatabaseTest::TearDown();
  }

  // A stored session of one segment and one lap starting `day` days after T0, with a track of `points`
  // one second apart in the sample store.
  void stored(const std::string& id, const std::string& type, double metres, int64_t seconds, int day,
              const std::vector<GeoPoint>& points) {
    const DateTime start = at(86400LL * day);
    const DateTime end = start.add(std::chrono::seconds(seconds));
    TrainingSessionEntity s;
    s.id = id;
    s.type = type;
    s.integration = "garmin";
    s.startTime = start;
    s.endTime = end;
    s.durationSeconds = seconds;
    s.totalDistance = metres;
    s.hrAverage = 150;
    s.deviceId = kPlaceholderDeviceId;
    TableRef<TrainingSessionsTable>(db()).insertRecord(s);
    TrainingSessionSessionEntity seg;
    seg.id = id + "-seg";
    seg.sessionId = id;
    seg.type = type;
    seg.startTime = start;
    seg.endTime = end;
    seg.durationSeconds = seconds;
    TableRef<TrainingSessionSessionsTable>(db()).insertRecord(seg);
    SessionLap lap;
    lap.id = id + "-lap";
    lap.sessionId = id;
    lap.subSessionId = seg.id;
    lap.startTime = start;
    lap.endTime = end;
    lap.durationSeconds = seconds;
    TableRef<TrainingSessionLapsTable>(db()).insertRecord(lap);
    for (size_t i = 0; i < points.size(); ++i)
      samples->samples[id].positionSamples.insert(start.add(std::chrono::seconds(i)), points[i]);
  }
  void tag(const std::string& sessionId, const std::string& code) {
    TableRef<AbstractTagsTable>(db()).insertRecord(AbstractTag{"k-" + code, code, std::nullopt, "kestrun", "#F00"});
    Tag t;
    t.id = "t-" + sessionId;
    t.abstractTagId = "k-" + code;
    t.startTime = t.endTime = t.startDay = t.endDay = at(0);
    t.sessionId = sessionId;
    t.integration = "kestrun";
    TableRef<TagsTable>(db()).insertRecord(t);
  }

  std::shared_ptr<FakeSampleStore> samples = std::make_shared<FakeSampleStore>();
  std::shared_ptr<DefaultAthlete> athlete = std::make_shared<DefaultAthlete>();
  const std::vector<GeoPoint> track{{60.17, 24.94}, {60.18, 24.95}, {60.19, 24.96}};
};

TEST_F(SimilarSessionsOverTheStore, FindsLikeSessionsWithTheirTags) {
  stored("target", "Running", 5000, 1800, 0, track);
  stored("older", "Running", 5100, 1850, 1, track);
  stored("newer", "Running", 5100, 1850, 2, track);
  stored("ride", "Cycling", 5000, 1800, 3, track);
  stored("no-gps", "Running", 5000, 1800, 4, {});
  stored("long", "Running", 9000, 1800, 5, track);
  tag("older", "race");

  const auto result = fetchSimilarSessionsForTagging("target");
  ASSERT_EQ(result.sessions.size(), 2u);
  EXPECT_EQ(result.sessions[0].trainingSession.id, "newer");  // equal scores: the later start first
  EXPECT_EQ(result.sessions[1].trainingSession.id, "older");
  ASSERT_EQ(result.sessions[1].tags.size(), 1u);
  EXPECT_EQ(result.sessions[1].tags[0].tagTypeCode, "race");
  EXPECT_TRUE(result.sessions[0].tags.empty());
  EXPECT_EQ(result.scores.size(), 2u);
  EXPECT_EQ(result.sessions[0].trainingSession.sessions.at(0).laps.at(0).positionSamples.size(), 3u);

  EXPECT_THROW(fetchSimilarSessionsForTagging("missing"), ArgumentError);
}

TEST_F(SimilarSessionsOverTheStore, AMilesAthleteGetsTheSameDistancePreFilterInMetres) {
  // Read for a miles athlete, the sessions carry thousandths of a mile; 1500 m longer is still too far.
  athlete->settings.speedUnit = SpeedUnit::miles;
  stored("target", "Running", 5000, 1800, 0, track);
  stored("near", "Running", 5900, 1800, 1, track);
  stored("far", "Running", 6500, 1800, 2, track);
  const auto result = fetchSimilarSessionsForTagging("target");
  EXPECT_EQ(result.scores.count("near"), 1u);
  EXPECT_EQ(result.scores.count("far"), 0u);
}

}  // namespace
}  // namespace kestrun
