// Route geometry read back from the sample store, and whether a session carries any positions.
#include <gtest/gtest.h>

#include <stdexcept>

#include "route_fixtures.h"

namespace kestrun {
namespace {

using testing::at;

class RoutePointsTest : public testing::RouteStoresTest {};

TEST_F(RoutePointsTest, ReadsOneRouteBySequenceWithItsOptionalColumns) {
  store().getConnection().execute(
      "INSERT INTO route_points VALUES ('o''neil', 2, 60.2, 24.2, NULL, 200), ('o''neil', 0, 60.0, 24.0, 10.5, 0), "
      "('o''neil', 1, 60.1, 24.1, 11, NULL), ('o', 0, 1, 1, 1, 1), ('o'' OR ''1''=''1', 0, 2, 2, 2, 2)");
  const auto points = getRoutePoints(store(), "o'neil");
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0], (RoutePoint{0, 60.0, 24.0, 10.5, 0.0}));
  EXPECT_EQ(points[1], (RoutePoint{1, 60.1, 24.1, 11.0, std::nullopt}));
  EXPECT_EQ(points[2], (RoutePoint{2, 60.2, 24.2, std::nullopt, 200.0}));
  EXPECT_EQ(routePointsToLatLng(points), (std::vector<GeoPoint>{{60.0, 24.0}, {60.1, 24.1}, {60.2, 24.2}}));
  EXPECT_TRUE(routePointsToLatLng({}).empty());
  EXPECT_TRUE(getRoutePoints(store(), "unknown").empty());
}

TEST_F(RoutePointsTest, ManyRoutesComeBackInOneMapAcrossQueryChunks) {
  std::vector<std::string> ids;
  for (int i = 0; i < 260; ++i) ids.push_back("r" + std::to_string(i));
  ids.push_back("it's");
  storePoints("r3", {at(0, 0), at(0, 10)});
  storePoints("r259", {at(5, 0), at(5, 10), at(5, 20)});
  storePoints("it's", {at(9, 9)});
  storePoints("not-asked", {at(1, 1)});
  // Stored out of sequence order: read back sorted.
  store().getConnection().execute("INSERT INTO route_points VALUES ('r7', 5, 2, 2, NULL, NULL), ('r7', 1, 1, 1, NULL, NULL)");
  const auto byRoute = getRoutePositionsOfRoutes(store(), ids);
  EXPECT_EQ(byRoute.size(), 4u);
  EXPECT_EQ(byRoute.at("r3"), (std::vector<GeoPoint>{at(0, 0), at(0, 10)}));
  EXPECT_EQ(byRoute.at("r259").size(), 3u);
  EXPECT_EQ(byRoute.at("it's"), (std::vector<GeoPoint>{at(9, 9)}));
  EXPECT_EQ(byRoute.at("r7"), (std::vector<GeoPoint>{{1, 1}, {2, 2}}));
  EXPECT_FALSE(byRoute.contains("not-asked"));
}

// A sample store that was never opened and fails any use of its connection.
class ClosedStore : public AbstractDuckDbService {
 public:
  int connections = 0;
  void initialize() override {}
  bool isInitialized() const override { return false; }
  DuckDbConnection getConnection() override {
    ++connections;
    throw std::runtime_error("not open");
  }
  std::string getDatabasePath() override { return {}; }
  void checkpoint() override {}
  void close() override {}
  std::map<std::string, LapSamplesData> getSessionSamples(const std::vector<std::string>&,
                                                          const std::set<SampleColumn>&) override {
    return {};
  }

 protected:
  void runInTransaction(const std::function<void(DuckDbConnection&)>&) override { ++connections; }
  void runWithConnection(const std::function<void(DuckDbConnection&)>&) override { ++connections; }
};

TEST(RoutePoints, AStoreNotOpenAnswersNothingWithoutAQuery) {
  ClosedStore store;
  EXPECT_TRUE(getRoutePoints(store, "r1").empty());
  EXPECT_TRUE(getRoutePositionsOfRoutes(store, {"r1", "r2"}).empty());
  EXPECT_EQ(store.connections, 0);
}

TEST(RoutePoints, GpsDataIsAnyPositionInAnyLapOfAnySegment) {
  const DateTime t = DateTime::utc(2024, 1, 1, 8);
  auto lap = [&](bool withPosition) {
    Lap l("lap", t, t, Duration(0));
    l.hrSamples.insert(t, 120);
    if (withPosition) l.positionSamples.insert(t, {60, 24});
    return l;
  };
  auto session = [&](std::vector<std::vector<bool>> segments) {
    TrainingSession s("s", "running", "garmin", t, t, t, Duration(0));
    for (const auto& laps : segments) {
      TrainingSubSession segment("seg", t, t, Duration(0));
      for (bool withPosition : laps) segment.laps.push_back(lap(withPosition));
      s.sessions.push_back(segment);
    }
    return s;
  };
  EXPECT_TRUE(sessionHasGpsData(session({{false, false}, {false, true}})));  // last lap of the second segment
  EXPECT_FALSE(sessionHasGpsData(session({{false}, {false, false}})));
  EXPECT_FALSE(sessionHasGpsData(session({})));
}

}  // namespace
}  // namespace kestrun
