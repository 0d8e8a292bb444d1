#include "core/features/training/session_tools/session_db_scanner.h"

#include <gtest/gtest.h>

#include "core/common/geodesy.h"
#include "core/features/training/session_tools/route_points.h"
#include "core/session_tools/session_fixtures.h"

namespace kestrun {
namespace {

using namespace session_tools_test;

constexpr double kMetresPerDegreeAt60 = 111412.84;  // of latitude on WGS-84 at 60° N

// `metres` north and `east` degrees of longitude east of (60° N, 25° E).
GeoPoint north(double metres, double east = 0) { return {60.0 + metres / kMetresPerDegreeAt60, 25.0 + east}; }

TrainingSessionWithTags starting(const std::string& id, const GeoPoint& start, int64_t offset = 0) {
  return {session(id, {segment(id + "-seg", offset, offset + 60, {routeLap(id + "-lap", offset, {start})})}, offset,
                  offset + 60),
          {}};
}

// A route of ten points 0.1° of longitude (5.6 km) apart along the parallel `metres` north of 60° N.
TrainingSessionWithTags onCourse(const std::string& id, double metres) {
  std::vector<GeoPoint> points;
  for (int i = 0; i < 10; ++i) points.push_back(north(metres, 0.1 * i));
  return {session(id, {segment(id + "-seg", 0, 60, {routeLap(id + "-lap", 0, points)})}), {}};
}

std::vector<std::string> ids(const std::vector<TrainingSessionWithTags>& sessions) {
  std::vector<std::string> out;
  for (const auto& s : sessions) out.push_back(s.trainingSession.id);
  return out;
}
std::vector<std::vector<std::string>> clusterIds(const DBScanResult& r) {
  std::vector<std::vector<std::string>> out;
  for (const auto& c : r.clusters) out.push_back(ids(c));
  return out;
}
using Clusters = std::vector<std::vector<std::string>>;
using Ids = std::vector<std::string>;

TEST(SessionDbScan, CloseStartsClusterAndAFarOneIsNoise) {
  ASSERT_EQ(geodesy::roundedVincentyMeters(north(0).latitude, 25, north(150).latitude, 25), 150);
  const auto result =
      SessionDBScanner({starting("a", north(0)), starting("b", north(75)), starting("c", north(150)),
                        starting("far", north(2000))},
                       200, 3)
          .scan();
  EXPECT_EQ(clusterIds(result), (Clusters{{"a", "b", "c"}}));
  EXPECT_EQ(ids(result.noise), (Ids{"far"}));
}

TEST(SessionDbScan, AChainOfStartsGrowsOneCluster) {
  const auto result = SessionDBScanner({starting("a", north(0)), starting("b", north(150)), starting("c", north(300)),
                                        starting("d", north(450))},
                                       200, 2)
                          .scan();
  EXPECT_EQ(clusterIds(result), (Clusters{{"a", "b", "c", "d"}}));
  EXPECT_TRUE(result.noise.empty());
}

TEST(SessionDbScan, ABorderStartVisitedFirstJoinsTheClusterLater) {
  // x has too few neighbours of its own but lies within reach of y, which is dense.
  const auto result =
      SessionDBScanner({starting("x", north(0)), starting("y", north(150)), starting("z", north(300))}, 200, 3).scan();
  EXPECT_EQ(clusterIds(result), (Clusters{{"y", "x", "z"}}));
  EXPECT_TRUE(result.noise.empty());

  const auto sparse = SessionDBScanner({starting("x", north(0)), starting("y", north(500))}, 200, 2).scan();
  EXPECT_TRUE(sparse.clusters.empty());
  EXPECT_EQ(ids(sparse.noise), (Ids{"x", "y"}));
}

TEST(SessionDbScan, SessionsWithoutAStartPositionAppearNowhere) {
  TrainingSessionWithTags noGps{session("no-gps", {segment("s", 0, 60, {lap("l", 0, 60)})}), {}};
  TrainingSessionWithTags lateGps{
      session("late-gps", {segment("s", 0, 120, {lap("l1", 0, 60), routeLap("l2", 60, {north(10)})})}), {}};
  EXPECT_FALSE(SessionDBScanner::startOfSessionOrDefault(lateGps.trainingSession).has_value());
  EXPECT_EQ(*SessionDBScanner::startOfSessionOrDefault(starting("a", north(5)).trainingSession), north(5));

  const std::vector<TrainingSessionWithTags> all{noGps, lateGps, starting("a", north(0)), starting("b", north(20))};
  const auto byStart = SessionDBScanner(all, 200, 2).scan();
  EXPECT_EQ(clusterIds(byStart), (Clusters{{"a", "b"}}));
  EXPECT_TRUE(byStart.noise.empty());

  // The route grouping reads every lap, so the late track is grouped; the session without one is still nowhere.
  const auto byRoute = SessionDBScanner(all, 200, 2).scanUsingRouteSimilarity();
  EXPECT_EQ(clusterIds(byRoute), (Clusters{{"late-gps", "a", "b"}}));
  EXPECT_TRUE(byRoute.noise.empty());

  EXPECT_TRUE(SessionDBScanner({noGps}, 200, 1).scan().clusters.empty());
  EXPECT_TRUE(SessionDBScanner({}, 200, 1).scanUsingRouteSimilarity().noise.empty());
}

TEST(SessionDbScan, OfTwoSessionsStartingAtTheSamePointOnlyTheLaterIsListed) {
  const auto pair = SessionDBScanner({starting("earlier", north(0), 0), starting("later", north(0), 3600),
                                      starting("near", north(100), 7200)},
                                     200, 2)
                        .scan();
  EXPECT_EQ(clusterIds(pair), (Clusters{{"later", "near"}}));
  EXPECT_TRUE(pair.noise.empty());

  // The duplicate counts in the neighbourhood: alone, the two starts are dense enough for minPoints 2.
  const auto alone = SessionDBScanner({starting("earlier", north(0), 0), starting("later", north(0), 3600)}, 200, 2).scan();
  EXPECT_EQ(clusterIds(alone), (Clusters{{"later"}}));
  EXPECT_TRUE(alone.noise.empty());
}

TEST(RouteGrouping, CoursesWithin357MetresOnAverageGroup) {
  const auto close = SessionDBScanner({onCourse("a", 0), onCourse("b", 300)}, 0, 2).scanUsingRouteSimilarity();
  EXPECT_EQ(clusterIds(close), (Clusters{{"a", "b"}}));  // similarity e^-0.3 = 0.741
  EXPECT_TRUE(close.noise.empty());

  const auto apart = SessionDBScanner({onCourse("a", 0), onCourse("b", 400)}, 0, 2).scanUsingRouteSimilarity();
  EXPECT_TRUE(apart.clusters.empty());  // e^-0.4 = 0.670
  EXPECT_EQ(ids(apart.noise), (Ids{"a", "b"}));
}

TEST(RouteGrouping, MembersAreComparedWithTheSeedOnly) {
  // b is 300 m from a and from c; a and c are 600 m apart.
  const std::vector<TrainingSessionWithTags> chain{onCourse("a", 0), onCourse("b", 300), onCourse("c", 600)};
  const auto pairs = SessionDBScanner(chain, 0, 2).scanUsingRouteSimilarity();
  EXPECT_EQ(clusterIds(pairs), (Clusters{{"a", "b"}}));
  EXPECT_EQ(ids(pairs.noise), (Ids{"c"}));

  // With minPoints 3 a's group is too small; b then seeds a group that takes a (earlier in the list) and c.
  const auto triple = SessionDBScanner(chain, 0, 3).scanUsingRouteSimilarity();
  EXPECT_EQ(clusterIds(triple), (Clusters{{"b", "a", "c"}}));
  EXPECT_TRUE(triple.noise.empty());
}

TEST(RouteGrouping, AnExactDuplicateOfTheSeedDoesNotJoinIt) {
  const auto twins = SessionDBScanner({onCourse("a", 0), onCourse("a", 0)}, 0, 2).scanUsingRouteSimilarity();
  EXPECT_TRUE(twins.clusters.empty());
  EXPECT_EQ(ids(twins.noise), (Ids{"a", "a"}));

  // The same session with other tags is not a duplicate.
  auto tagged = onCourse("a", 0);
  tagged.tags.push_back(TagModel{.id = "t", .tagTypeCode = "race"});
  const auto grouped = SessionDBScanner({onCourse("a", 0), tagged}, 0, 2).scanUsingRouteSimilarity();
  EXPECT_EQ(clusterIds(grouped), (Clusters{{"a", "a"}}));
}

TEST(RouteGrouping, RoutesAreThinnedToTenEvenlySpacedPoints) {
  std::vector<GeoPoint> points;
  for (int i = 0; i < 25; ++i) points.push_back({static_cast<double>(i), 0});
  std::vector<int> picked;
  for (const auto& p : thinRoute(points, 10)) picked.push_back(static_cast<int>(p.latitude));
  EXPECT_EQ(picked, (std::vector<int>{0, 2, 5, 7, 10, 12, 15, 17, 20, 22}));
}

}  // namespace
}  // namespace kestrun
