#include <gtest/gtest.h>

#include "core/features/training/components/map/route_shape_hash.h"
#include "map_fixtures.h"

namespace kestrun {
namespace {

using namespace maps_test;
namespace detail = route_hash_detail;

TEST(RouteShapeHash, ThePartsExampleDigest) {
  const std::vector<GeoPoint> key{{60.1699, 24.9384}, {60.175, 24.941}, {60.180, 24.950}, {60.1701, 24.9390}};
  EXPECT_EQ(detail::keyPointsText(key, 12340),
            "12350|60.1699,24.9384|60.1701,24.9390|60.175,24.941|60.180,24.950");
  EXPECT_EQ(detail::hashKeyPoints(key, 12340), "19c817580abb83df");
}

TEST(RouteShapeHash, FormsByPointCount) {
  EXPECT_EQ(generateRouteHashFromPoints({}), "");
  EXPECT_EQ(generateRouteHashFromPoints({{60.1699, 24.9384}}), "60.1699,24.9384|60.1699,24.9384|0.0");
  const auto nine = line(60.1, 24.9, 9);
  const std::string plain = generateRouteHashFromPoints(nine);
  EXPECT_EQ(plain.rfind("60.1000,24.9000|60.1040,24.9040|", 0), 0u) << plain;
  EXPECT_EQ(plain.substr(plain.size() - 2), ".0");
  for (int n : {10, 50, 51, 100}) {
    const std::string h = generateRouteHashFromPoints(line(60.1, 24.9, n));
    EXPECT_EQ(h.size(), 16u) << n;
    EXPECT_EQ(h.find_first_not_of("0123456789abcdef"), std::string::npos) << h;
  }
  // Up to 50 points every point is a key point; above, the line reduces.
  EXPECT_EQ(detail::reduceRouteToKeyPoints(line(60.1, 24.9, 50)).size(), 50u);
  EXPECT_EQ(detail::reduceRouteToKeyPoints(line(60.1, 24.9, 51)).size(), 2u);
}

TEST(RouteShapeHash, StraightLineOfHundredPointsHashesTwoKeyPoints) {
  const auto points = line(60.1, 24.9, 100, 0.0002);
  const auto key = detail::reduceRouteToKeyPoints(points);
  ASSERT_EQ(key.size(), 2u);
  const std::string text = detail::keyPointsText(key, calculateRouteLength(points));
  EXPECT_EQ(text.back(), '|');
  EXPECT_EQ(generateRouteHashFromPoints(points), detail::hashKeyPoints(key, calculateRouteLength(points)));
}

TEST(RouteShapeHash, DirectionLoopsAndCorners) {
  auto points = loop(60.17, 24.94, 80);
  auto reversed = points;
  std::reverse(reversed.begin(), reversed.end());
  std::vector<GeoPoint> corner = line(60.1, 24.9, 40);
  for (int i = 1; i <= 40; ++i) corner.push_back({60.1 + 39 * 0.0005 - i * 0.0005, 24.9 + 39 * 0.0005 + i * 0.0005});
  auto cornerReversed = corner;
  std::reverse(cornerReversed.begin(), cornerReversed.end());
  EXPECT_NE(generateRouteHashFromPoints(corner), generateRouteHashFromPoints(cornerReversed));
  EXPECT_EQ(detail::douglasPeucker(corner, 0.0001).size(), 3u);
  // A loop whose ends coincide reduces to its two ends, as the hash's rule says.
  EXPECT_EQ(detail::reduceRouteToKeyPoints(points).size(), 2u);
  (void)reversed;
}

TEST(RouteShapeHash, DeepZigZagNeedsNoRecursion) {
  std::vector<GeoPoint> zig;
  for (int i = 0; i < 200000; ++i) zig.push_back({60 + (i % 2) * 0.01 + i * 1e-7, 24 + i * 1e-5});
  EXPECT_EQ(generateRouteHashFromPoints(zig).size(), 16u);
}

TEST(RouteShapeHash, LengthSkipsRepeatsAndSessionsGatherEveryLap) {
  EXPECT_EQ(calculateRouteLength({{60, 24}}), 0);
  EXPECT_EQ(calculateRouteLength({{60, 24}, {60, 24}, {60, 24.001}}), calculateRouteLength({{60, 24}, {60, 24.001}}));
  EXPECT_GT(calculateRouteLength({{60, 24}, {60, 24.001}}), 50);
  const auto a = line(60.1, 24.9, 30), b = line(60.2, 25.0, 30);
  TrainingSession s = sessionWithLaps("s", {{routeLap("l1", 0, a)}, {routeLap("l2", 100, b)}});
  std::vector<GeoPoint> all = a;
  all.insert(all.end(), b.begin(), b.end());
  EXPECT_EQ(generateRouteHash(s), generateRouteHashFromPoints(all));
  EXPECT_EQ(generateRouteHash(sessionWithLaps("empty", {})), "");
  EXPECT_EQ(generateRouteHash(sessionWithLaps("one", {{routeLap("l", 0, {{60.1, 24.9}})}})),
            "60.1000,24.9000|60.1000,24.9000|0.0");
}

}  // namespace
}  // namespace kestrun
