#include <gtest/gtest.h>

#include <memory>

#include "core/slippy_map/polyline_geometry.h"
#include "core/slippy_map/web_mercator.h"

namespace kestrun::map {
namespace {

// Hit-tests in screen pixels at a camera: the index works in world pixels at zoom 0.
std::vector<int64_t> valuesUnder(const PolylineHitIndex& index, const MapViewport& v, double sx, double sy) {
  const WorldPoint w = v.screenToWorld(sx, sy);
  std::vector<int64_t> values;
  for (const auto& h : index.hitTest(w.x, w.y, 10.0 / v.scale())) values.push_back(h.value);
  return values;
}

std::shared_ptr<PolylineGeometry> lineAcross(const MapViewport& v, double y1, double y2) {
  return std::make_shared<PolylineGeometry>(std::vector<GeoPoint>{v.toGeo(0, y1), v.toGeo(200, y2), v.toGeo(400, y2)});
}

TEST(SlippyMapHitTest, TenPixelToleranceNearestFirstTopmostOnTies) {
  const MapViewport v({{60.17, 24.94}, 14, 0}, 400, 300);
  PolylineHitIndex index;
  index.add(lineAcross(v, 100, 100), 1);  // y = 100
  index.add(lineAcross(v, 106, 106), 2);  // y = 106
  index.add(lineAcross(v, 100, 100), 3);  // on top of 1
  struct Case {
    double y;
    std::vector<int64_t> values;
  };
  const Case cases[] = {
      {100, {3, 1, 2}},   // 1 and 3 tie at 0: the topmost first
      {105, {2, 3, 1}},   // nearest first
      {109.5, {2, 3, 1}},  // 9.5 px from the first lines
      {111, {2}},          // 11 px from y = 100
      {117, {}},           // 11 px from y = 106
  };
  for (const auto& c : cases) EXPECT_EQ(valuesUnder(index, v, 300, c.y), c.values) << c.y;
}

TEST(SlippyMapHitTest, OneHitPerValueAndSinglePointLines) {
  const MapViewport v({{0, 0}, 10, 0}, 200, 200);
  PolylineHitIndex index;
  index.add(lineAcross(v, 50, 50), 7);
  index.add(lineAcross(v, 52, 52), 7);  // a halo of the same route
  index.add(std::make_shared<PolylineGeometry>(std::vector<GeoPoint>{v.toGeo(100, 150)}), 8);
  index.add(std::make_shared<PolylineGeometry>(std::vector<GeoPoint>{}), 9);
  const auto hits = index.hitTest(v.screenToWorld(100, 51).x, v.screenToWorld(100, 51).y, 10 / v.scale());
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].value, 7);
  EXPECT_EQ(valuesUnder(index, v, 104, 154), std::vector<int64_t>{8});
}

TEST(SlippyMapHitTest, LongRoutesAreSearchedThroughTheirRuns) {
  // A 3,600-point zig-zag: every segment must still be reachable through the run boxes.
  std::vector<GeoPoint> points;
  for (int i = 0; i < 3600; ++i) points.push_back({60 + (i % 2) * 0.001, 24 + i * 0.0001});
  auto geometry = std::make_shared<PolylineGeometry>(points);
  const MapViewport v({points[2501], 17, 0}, 400, 400);
  PolylineHitIndex index;
  index.add(geometry, 1);
  double sx, sy;
  v.toScreen(points[2501], sx, sy);
  EXPECT_EQ(valuesUnder(index, v, sx + 3, sy), std::vector<int64_t>{1});
  EXPECT_EQ(valuesUnder(index, v, sx, sy - 40), std::vector<int64_t>{});  // above the band
}

TEST(SlippyMapSimplify, KeepsShapeWithinThreeQuartersOfAPixel) {
  std::vector<GeoPoint> points;
  for (int i = 0; i <= 1000; ++i) points.push_back({60 + 0.00001 * i, 24 + 0.00002 * i});  // straight
  points.push_back({60.02, 24.0});                                                           // a corner
  const PolylineGeometry g(points);
  const auto& far = g.simplifiedIndices(8);
  EXPECT_EQ(far, (std::vector<uint32_t>{0, 1000, 1001}));
  // Zoomed far in, a wobble of a few metres is kept; the ends always are.
  std::vector<GeoPoint> wobble;
  for (int i = 0; i < 100; ++i) wobble.push_back({60 + (i % 2) * 0.00003, 24 + 0.0001 * i});
  const PolylineGeometry w(wobble);
  EXPECT_EQ(w.simplifiedIndices(18).size(), 100u);
  EXPECT_EQ(w.simplifiedIndices(8).size(), 2u);
  EXPECT_EQ(PolylineGeometry({}).simplifiedIndices(10).size(), 0u);
  EXPECT_EQ(PolylineGeometry({{1, 1}}).simplifiedIndices(10).size(), 1u);
}

}  // namespace
}  // namespace kestrun::map
