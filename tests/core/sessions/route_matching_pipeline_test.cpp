// The save pipeline's routes step with the routes subsystem registered: an imported track is matched to the
// saved route it followed and timed over the route's sections, once.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/data/database/tables/route_tables.h"
#include "core/features/routes/matching/route_matching_service.h"
#include "core/features/training/components/map/route_shape_hash.h"
#include "core/features/training/parsers/fit_activity_parser.h"
#include "core/features/training/session_tools/route_points.h"
#include "core/features/training/sessions/save_training_session_use_case.h"
#include "session_store_fixture.h"
#include "support/log_capture.h"

namespace kestrun {
namespace {

class RouteMatchPipelineTest : public testing::SessionStoreTest {
 protected:
  void SetUp() override {
    SessionStoreTest::SetUp();
    ServiceContainer::instance().put<RouteMatching>(std::make_shared<RouteMatchingService>());
    std::ifstream in(std::string(KESTRUN_TEST_FIXTURES) + "/parsers/single_two_laps.fit", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto parsed = parseFit(bytes);
    ASSERT_TRUE(parsed);
    session_ = *parsed;
    track_ = sessionRoutePoints(session_);
    ASSERT_GT(track_.size(), 200u);
  }
  void TearDown() override {
    ServiceContainer::instance().remove<RouteMatching>();
    SessionStoreTest::TearDown();
  }
  // A route row and its points, a few metres east of the recorded track.
  void seedRoute(const std::string& id, const std::string& hash, int createdDay) {
    std::vector<GeoPoint> points;
    for (const auto& p : track_) points.push_back({p.latitude, p.longitude + 0.00005});
    upsertSavedRoute(db(), SavedRoute{id, "Harbour loop " + id, session_.type, std::nullopt, hash,
                                      calculateRouteLength(points), std::nullopt, std::nullopt,
                                      points.front().latitude, points.front().longitude, points.back().latitude,
                                      points.back().longitude, std::nullopt, DateTime::utc(2024, 1, createdDay),
                                      DateTime::utc(2024, 1, createdDay)});
    store_->executeInTransaction([&](DuckDbConnection& c) {
      for (size_t i = 0; i < points.size(); ++i)
        c.execute("INSERT INTO route_points VALUES ($1, $2, $3, $4, NULL, NULL)",
                  {id, static_cast<int64_t>(i), points[i].latitude, points[i].longitude});
    });
    for (const auto& [name, from, to] : std::vector<std::tuple<std::string, size_t, size_t>>{
             {"first", 20, 100}, {"second", 120, 220}})
      upsertRouteSection(db(), RouteSection{id + "-" + name, id, name, static_cast<int64_t>(from),
                                            static_cast<int64_t>(to), points[from].latitude, points[from].longitude,
                                            points[to].latitude, points[to].longitude, std::nullopt, std::nullopt, 0,
                                            DateTime::utc(2024, 1, createdDay)});
  }
  int64_t matches() { return count("SELECT COUNT(*) AS c FROM route_session_matches WHERE session_id = ?", {session_.id}); }
  int64_t efforts(const std::string& section) {
    return count("SELECT COUNT(*) AS c FROM section_efforts WHERE section_id = ? AND session_id = ?",
                 {section, session_.id});
  }

  TrainingSession session_{"", "", "", {}, {}, {}, {}};
  std::vector<GeoPoint> track_;
};

TEST_F(RouteMatchPipelineTest, AnImportedTrackIsMatchedAndTimedOnceOverEachSection) {
  seedRoute("harbour", "another-shape", 1);
  testing::LogCapture log;
  auto save = saveTrainingSession(db());
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    save(session_, true, false);
    EXPECT_EQ(matches(), 1);
    EXPECT_EQ(efforts("harbour-first"), 1);
    EXPECT_EQ(efforts("harbour-second"), 1);
  }
  const auto match = matchOfSession(db(), session_.id);
  ASSERT_TRUE(match);
  EXPECT_EQ(match->routeId, "harbour");
  EXPECT_GT(*match->similarityScore, 0.9);
  EXPECT_LT(*match->similarityScore, 1.0);
  EXPECT_TRUE(log.contains("Matched session " + session_.id + " to route \"Harbour loop harbour\" ("));
  const auto effort = effortOfSectionAndSession(db(), "harbour-first", session_.id);
  ASSERT_TRUE(effort);
  EXPECT_EQ(effort->durationSeconds, 80);  // the track's points are one second apart
  EXPECT_TRUE(effort->isPersonalBest);
  EXPECT_EQ(effort->prRank, 1);
}

TEST_F(RouteMatchPipelineTest, TwoRoutesSharingTheHashMatchTheOneSavedFirst) {
  const std::string hash = generateRouteHash(session_);
  seedRoute("later", hash, 9);
  seedRoute("first", hash, 2);
  testing::LogCapture log;
  saveTrainingSession(db())(session_, true, false);
  const auto match = matchOfSession(db(), session_.id);
  ASSERT_TRUE(match);
  EXPECT_EQ(match->routeId, "first");
  EXPECT_EQ(match->similarityScore, 1.0);
  EXPECT_EQ(efforts("first-first"), 1);
  EXPECT_FALSE(log.contains("Failed to match"));
}

}  // namespace
}  // namespace kestrun
