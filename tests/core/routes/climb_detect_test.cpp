// Climb candidates found in a route's elevation profile, and sections created between two of its points.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/features/routes/usecases/create_section.h"
#include "core/features/routes/usecases/detect_sections_from_elevation.h"
#include "core/kernel/errors.h"
#include "route_fixtures.h"

namespace kestrun {
namespace {

// Points from (distance, elevation) pairs; NaN marks an absent value.
std::vector<RoutePoint> profile(const std::vector<std::pair<double, double>>& values) {
  std::vector<RoutePoint> points;
  for (const auto& [distance, elevation] : values) {
    const auto index = static_cast<int64_t>(points.size());
    RoutePoint p{index, 60.0 + static_cast<double>(index) * 1e-4, 24.0, std::nullopt, std::nullopt};
    if (!std::isnan(distance)) p.distanceFromStart = distance;
    if (!std::isnan(elevation)) p.elevation = elevation;
    points.push_back(p);
  }
  return points;
}

// A straight climb of `length` metres rising `gain`, in `steps` equal segments, from `from` metres.
std::vector<std::pair<double, double>> rise(double from, double length, double gain, int steps, double base = 100) {
  std::vector<std::pair<double, double>> values;
  for (int i = 0; i <= steps; ++i) values.emplace_back(from + length * i / steps, base + gain * i / steps);
  return values;
}

std::vector<std::pair<double, double>> joined(std::vector<std::pair<double, double>> a,
                                              const std::vector<std::pair<double, double>>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ClimbDetect, RunsOfRisingSegmentsLongSteepAndHighEnough) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  using Candidates = std::vector<DetectedSectionCandidate>;
  const struct {
    const char* name;
    std::vector<std::pair<double, double>> values;
    Candidates candidates;
  } cases[] = {
      {"5 % over 500 m", rise(0, 500, 25, 10), {{0, 10}}},
      {"300 m at 10 %", rise(0, 300, 30, 6), {}},
      {"2 km rising 40 m", rise(0, 2000, 40, 20), {}},
      {"600 m rising 19 m", rise(0, 600, 19, 12), {}},
      {"1 km rising 25 m with a flat segment in the middle",
       joined(rise(0, 450, 12.5, 9), rise(500, 450, 12.5, 9, 112.5)), {}},
      {"flat, climb, descent", joined(joined({{0, 100}, {100, 100}}, rise(200, 500, 30, 5, 100)), {{800, 90}}),
       {{2, 7}}},
      {"equal distances inside a climb neither add nor end it",
       joined(rise(0, 250, 15, 5), rise(250, 250, 15, 5, 105)), {{0, 11}}},
      {"a point without elevation splits the climb",
       joined(joined(rise(0, 500, 25, 5), {{550, nan}}), rise(600, 500, 25, 5)), {{0, 5}, {7, 12}}},
      {"no elevations", {{0, nan}, {500, nan}, {1000, nan}}, {}},
      {"two points", {{0, 0}, {1000, 100}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(detectClimbSections(profile(c.values)), c.candidates);
  }
}

class ClimbDetectSectionTest : public testing::RouteStoresTest {
 protected:
  void SetUp() override {
    RouteStoresTest::SetUp();
    storeRoute({.id = "r1"}, testing::path({{0, 0}, {0, 100}}));
  }
  int64_t sections() {
    return db().select("SELECT COUNT(*) AS c FROM route_sections").at(0).requireInt("c");
  }
};

TEST_F(ClimbDetectSectionTest, CreateSectionMeasuresAndStoresTheStretch) {
  const auto points = profile({{0, 100}, {100, 104}, {200, 103}, {300, 110}, {400, 109}});
  const auto section = createSection(db(), "r1", "Hill", points, 1, 3, 2);
  EXPECT_EQ(section.id, "id-1");
  EXPECT_EQ(section.distance, 200.0);
  EXPECT_EQ(section.elevationGain, 7.0);  // only the rises: 103 → 110
  EXPECT_EQ(section.startLat, points[1].latitude);
  EXPECT_EQ(section.endLat, points[3].latitude);
  EXPECT_EQ(section.sortOrder, 2);
  const auto stored = getSectionsForRoute(db(), "r1");
  ASSERT_EQ(stored.size(), 1u);
  auto expected = section;
  expected.createdAt = stored.front().createdAt;  // the store keeps whole seconds
  EXPECT_EQ(stored.front(), expected);
  EXPECT_LT(std::abs(section.createdAt.difference(stored.front().createdAt).count()), 1'000'000);

  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  const auto falling = createSection(db(), "r1", "Down", profile({{nan, 110}, {nan, 100}, {nan, 90}}), 0, 2, 3);
  EXPECT_FALSE(falling.distance);
  EXPECT_FALSE(falling.elevationGain);
}

TEST_F(ClimbDetectSectionTest, AnIndexOutsideThePointsFailsAndStoresNothing) {
  const auto points = profile({{0, 100}, {100, 104}});
  for (const auto& [start, end] : std::vector<std::pair<int64_t, int64_t>>{{0, 2}, {-1, 1}, {5, 6}}) {
    SCOPED_TRACE(start);
    EXPECT_THROW(createSection(db(), "r1", "Bad", points, start, end, 0), RangeError);
  }
  EXPECT_EQ(sections(), 0);
  // A section of a route that does not exist fails on the store's reference check.
  EXPECT_ANY_THROW(createSection(db(), "missing", "Orphan", points, 0, 1, 0));
  EXPECT_EQ(sections(), 0);
}

}  // namespace
}  // namespace kestrun
