// Matching a session to the saved route it followed: the score's cases, the walk over the stored routes and
// its equality with the plain per-route algorithm over a large generated fixture.
#include <gtest/gtest.h>

#include <random>

#include "core/data/database/tables/route_tables.h"
#include "core/features/routes/matching/route_matcher.h"
#include "route_fixtures.h"
#include "support/log_capture.h"

namespace kestrun {
namespace {

using namespace route_matcher_detail;
using testing::at;
using testing::path;
using testing::sessionAlong;

std::vector<GeoPoint> shifted(const std::vector<std::pair<double, double>>& corners, double dx, double dy,
                              double step = 10) {
  auto moved = corners;
  for (auto& [x, y] : moved) x += dx, y += dy;
  return path(moved, step);
}

TEST(RouteMatchSimilarity, ThePartsCases) {
  const auto north = path({{0, 0}, {0, 2000}});
  const std::vector<GeoPoint> firstHalf(north.begin(), north.begin() + 101);
  auto displacedStart = north;
  displacedStart.front() = at(100, 0);
  // Both ends 10 m apart, every resampled point between them 110 m apart, equal lengths: mean similarity 0.5.
  const auto dogLeg = [](double end, double middle) {
    return path({{end, 0}, {middle, 10}, {middle, 1910}, {end, 1920}});
  };
  const struct {
    const char* name;
    std::vector<GeoPoint> session, route;
    double score;
  } cases[] = {
      {"route half as long", north, firstHalf, 0.3 * 0.5},
      {"start 100 m off", displacedStart, north, 0.5 * (0.5 + 1) / 2},
      {"every pair 50 m apart", shifted({{0, 0}, {0, 2000}}, 50, 0), north, 0.3 + 0.7 * 0.75},
      {"mean point similarity 0.5", dogLeg(10, 60), dogLeg(0, -50), 0.3 + 0.7 * 0.5},
      {"the same track", north, north, 1.0},
      {"session of zero length", {at(0, 0), at(0, 0)}, north, 0.0},
      {"no route points", north, {}, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(calculateRoutePointsSimilarity(c.session, c.route), c.score, 1e-9);
  }
  EXPECT_LT(0.3 + 0.7 * 0.5, kMinimumMatchScore);  // the last two Part cases: 0.825 matches, 0.65 does not
}

TEST(RouteMatchSimilarity, ResamplingGivesTwentyEvenlySpacedPositions) {
  const auto line = path({{0, 0}, {0, 1900}}, 100);
  const auto resampled = resamplePath(line);
  ASSERT_EQ(resampled.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_LT(std::abs(resampled[i].latitude - at(0, 100.0 * i).latitude), 1e-7);
  // Zero-length segments are passed over; a single point stays as it is.
  EXPECT_EQ(resamplePath({at(0, 0), at(0, 0), at(0, 190)}).size(), 20u);
  EXPECT_EQ(resamplePath({at(1, 1)}), (std::vector<GeoPoint>{at(1, 1)}));
  EXPECT_DOUBLE_EQ(pointSimilarity(at(0, 0), at(0, 200)), 0.0);
  EXPECT_DOUBLE_EQ(pointSimilarity(at(0, 0), at(0, 400)), 0.0);
  EXPECT_DOUBLE_EQ(pointSimilarity(at(0, 0), at(0, 0)), 1.0);
}

class RouteMatchTest : public testing::RouteStoresTest {
 protected:
  const std::vector<std::pair<double, double>> loop_{{0, 0}, {600, 0}, {600, 400}, {0, 400}, {0, 0}};
};

TEST_F(RouteMatchTest, AHashMatchWinsWhateverTheSportAndTheFirstSavedRouteAnswers) {
  const auto session = sessionAlong(path(loop_));
  const std::string hash = generateRouteHash(session);
  storeRoute({.id = "later", .sport = "cycling", .hash = hash, .createdDay = 9}, path(loop_));
  storeRoute({.id = "first", .sport = "cycling", .hash = hash, .createdDay = 2}, path(loop_));
  testing::LogCapture log;
  const auto match = matchSessionToRoutes(db(), store(), session);
  ASSERT_TRUE(match);
  EXPECT_EQ(*match, (RouteMatch{"first", "Route first", 1.0}));
  EXPECT_TRUE(log.contains("Session session-1 matched route first by hash"));
}

TEST_F(RouteMatchTest, GeometryPicksTheNewestOfEqualScoresAmongRoutesOfTheExactSport) {
  storeRoute({.id = "older", .createdDay = 3}, path(loop_));
  storeRoute({.id = "newer", .createdDay = 5}, path(loop_));
  storeRoute({.id = "case", .sport = "Running", .createdDay = 20}, path(loop_));   // never compared
  storeRoute({.id = "shifted", .createdDay = 25}, shifted(loop_, 40, 0));         // a lower score
  storeRoute({.id = "bare", .createdDay = 28, .storedColumns = false, .withPoints = false}, {});
  const auto before = db().select("SELECT COUNT(*) AS c FROM route_session_matches").at(0).requireInt("c");

  testing::LogCapture log;
  const auto match = matchSessionToRoutes(db(), store(), sessionAlong(path(loop_)));
  ASSERT_TRUE(match);
  EXPECT_EQ(match->routeId, "newer");
  EXPECT_DOUBLE_EQ(match->similarity, 1.0);
  EXPECT_TRUE(log.contains("Route bare has no points in DuckDB, skipping"));
  EXPECT_TRUE(log.contains("Session session-1 matched route newer with similarity 1.00"));
  // The matcher writes nothing.
  EXPECT_EQ(db().select("SELECT COUNT(*) AS c FROM route_session_matches").at(0).requireInt("c"), before);

  // The session's type differs from "running" in case only: no route of its sport.
  EXPECT_FALSE(matchSessionToRoutes(db(), store(), sessionAlong(path(loop_), {.type = "RUNNING"})));
}

TEST_F(RouteMatchTest, NothingMatchesWithoutPositionsOrBelowTheMinimum) {
  storeRoute({.id = "far"}, shifted(loop_, 0, 150));
  storeRoute({.id = "short"}, path({{0, 0}, {600, 0}}));
  EXPECT_FALSE(matchSessionToRoutes(db(), store(), sessionAlong({})));
  EXPECT_FALSE(matchSessionToRoutes(db(), store(), sessionAlong(path(loop_))));
  // A reversed loop shares its ends and its length, but not its shape.
  auto reversed = path(loop_);
  std::reverse(reversed.begin(), reversed.end());
  storeRoute({.id = "reversed"}, reversed);
  EXPECT_FALSE(matchSessionToRoutes(db(), store(), sessionAlong(path(loop_))));
}

TEST_F(RouteMatchTest, ASampleStoreErrorReachesTheCallerAndStoresNothing) {
  storeRoute({.id = "loop"}, path(loop_));
  store().getConnection().execute("DROP TABLE route_points");
  EXPECT_ANY_THROW(matchSessionToRoutes(db(), store(), sessionAlong(path(loop_))));
  EXPECT_EQ(db().select("SELECT COUNT(*) AS c FROM route_session_matches").at(0).requireInt("c"), 0);
}

// The Part's algorithm as written: every route of the sport read and scored one by one.
std::optional<RouteMatch> plainMatch(KestrunDatabase& db, AbstractDuckDbService& store,
                                     const TrainingSession& session) {
  const std::string hash = generateRouteHash(session);
  if (hash.empty()) return std::nullopt;
  if (const auto route = getSavedRouteByHash(db, hash)) return RouteMatch{route->id, route->name, 1.0};
  std::vector<GeoPoint> positions;
  for (const auto& segment : session.sessions)
    for (const auto& lap : segment.laps)
      for (const auto& [time, p] : lap.positionSamples) positions.push_back(p);
  std::optional<RouteMatch> best;
  double bestScore = 0;
  for (const auto& route : getAllSavedRoutes(db)) {
    if (route.sportType != session.type || route.routeHash == hash) continue;
    const auto points = getRoutePoints(store, route.id);
    if (points.empty()) continue;
    const double score = calculateRoutePointsSimilarity(positions, routePointsToLatLng(points));
    if (score > bestScore && score >= kMinimumMatchScore) {
      best = RouteMatch{route.id, route.name, score};
      bestScore = score;
    }
  }
  return best;
}

TEST_F(RouteMatchTest, EqualsThePlainAlgorithmOverThreeHundredRoutes) {
  std::mt19937 random(20240601);
  auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  const std::vector<std::pair<double, double>> outAndBack{{0, 0}, {0, 1000}, {0, 0}};
  const std::vector<std::pair<double, double>> line{{0, 0}, {700, 700}};
  const std::vector<std::vector<std::pair<double, double>>> shapes{loop_, outAndBack, line};
  const char* sports[] = {"running", "running", "running", "cycling", "Running"};
  for (int i = 0; i < 300; ++i) {
    const auto& shape = shapes[static_cast<size_t>(pick(3))];
    std::vector<GeoPoint> points;
    switch (pick(6)) {
      case 0:  // the shape itself, often: equal scores between routes
        points = path(shape, 10);
        break;
      case 1:  // shifted by up to 120 m
        points = shifted(shape, uniform(-120, 120), uniform(-120, 120));
        break;
      case 2: {  // reversed
        points = path(shape, 10);
        std::reverse(points.begin(), points.end());
        break;
      }
      case 3: {  // stretched or shrunk by up to 40 %
        auto scaled = shape;
        const double factor = uniform(0.6, 1.4);
        for (auto& [x, y] : scaled) x *= factor, y *= factor;
        points = path(scaled, uniform(5, 30));
        break;
      }
      case 4:  // a slightly shifted copy sampled more coarsely
        points = shifted(shape, uniform(-30, 30), uniform(-30, 30), uniform(15, 40));
        break;
      default:  // a prefix of the shape
        points = path(shape, 10);
        points.resize(points.size() * static_cast<size_t>(pick(9) + 1) / 10 + 1);
    }
    const int kind = pick(20);
    storeRoute({.id = "route-" + std::to_string(i),
                .sport = sports[pick(5)],
                .createdDay = 1 + pick(28),
                .storedColumns = kind != 0,
                .withPoints = kind != 1},
               points);
  }
  int matched = 0;
  const std::vector<std::vector<GeoPoint>> tracks{
      path(loop_), shifted(loop_, 20, -15), path(outAndBack), shifted(outAndBack, 35, 0),
      path(line),  shifted(line, 60, 0),    path({{0, 0}, {0, 1}})};
  for (size_t t = 0; t < tracks.size(); ++t) {
    SCOPED_TRACE(t);
    const auto session = sessionAlong(tracks[t]);
    const auto expected = plainMatch(db(), store(), session);
    EXPECT_EQ(matchSessionToRoutes(db(), store(), session), expected);
    matched += expected ? 1 : 0;
  }
  EXPECT_GE(matched, 4);  // the fixture exercises matches, not only misses
}

}  // namespace
}  // namespace kestrun
