#include <gtest/gtest.h>

#include <cmath>

#include "core/slippy_map/tile_server_settings.h"
#include "core/slippy_map/web_mercator.h"

namespace kestrun::map {
namespace {

TEST(SlippyMapProjection, TilesOfKnownPlaces) {
  struct Case {
    GeoPoint point;
    int zoom;
    TileId tile;
  };
  const Case cases[] = {
      {{60.1699, 24.9384}, 12, {12, 2331, 1185}},  // Helsinki
      {{0, 0}, 1, {1, 1, 1}},
      {{89.9, -180}, 3, {3, 0, 0}},   // clamped to the Mercator limit
      {{-89.9, 179.999}, 2, {2, 3, 3}},
  };
  for (const auto& c : cases) EXPECT_EQ(tileForPoint(c.point, c.zoom), c.tile) << c.tile.key();
}

TEST(SlippyMapProjection, ProjectionRoundTripsAtFractionalZoom) {
  for (double zoom : {0.0, 3.7, 12.25, 18.0}) {
    const GeoPoint p{60.1699, 24.9384};
    const GeoPoint back = unproject(project(p, zoom), zoom);
    EXPECT_NEAR(back.latitude, p.latitude, 1e-9);
    EXPECT_NEAR(back.longitude, p.longitude, 1e-9);
  }
  EXPECT_DOUBLE_EQ(project({0, 0}, 2).x, 512);
  EXPECT_DOUBLE_EQ(project({0, 0}, 2).y, 512);
}

TEST(SlippyMapProjection, ViewportMapsCentreToMiddleAndBackWithRotation) {
  for (double rotation : {0.0, 30.0}) {
    const MapViewport v({{60.17, 24.94}, 13.4, rotation}, 456, 356);
    double sx, sy;
    v.toScreen({60.17, 24.94}, sx, sy);
    EXPECT_NEAR(sx, 228, 1e-6);
    EXPECT_NEAR(sy, 178, 1e-6);
    const GeoPoint corner = v.toGeo(10, 20);
    v.toScreen(corner, sx, sy);
    EXPECT_NEAR(sx, 10, 1e-6);
    EXPECT_NEAR(sy, 20, 1e-6);
  }
}

TEST(SlippyMapProjection, CoveringTilesSpanTheViewCentreFirstAndWrap) {
  const MapViewport v({{60.1699, 24.9384}, 12, 0}, 512, 512);
  const auto tiles = coveringTiles(v, 12);
  EXPECT_GE(tiles.size(), 4u);
  EXPECT_LE(tiles.size(), 9u);
  EXPECT_EQ(tiles.front().id, tileForPoint({60.1699, 24.9384}, 12));
  // Over the antimeridian the columns wrap, rows outside the world are left out.
  const MapViewport edge({{0, 180}, 1, 0}, 1024, 1024);
  for (const auto& t : coveringTiles(edge, 1)) {
    EXPECT_GE(t.id.x, 0);
    EXPECT_LT(t.id.x, 2);
    EXPECT_GE(t.id.y, 0);
    EXPECT_LT(t.id.y, 2);
  }
  EXPECT_EQ(tileZoomFor(12.6), 13);
  EXPECT_EQ(tileZoomFor(21), 19);
  EXPECT_EQ(tileZoomFor(-1), 0);
}

TEST(SlippyMapCameraFit, SessionMapZoomRule) {
  struct Case {
    LatLngBounds box;
    double width, height, zoom;
  };
  const Case cases[] = {
      {{0, 0, 0, 1}, 456, 356, 9.1357092861044},   // the Part's example: longitude only, by width
      {{60.17, 24.94, 60.17, 24.94}, 456, 356, 15},  // all points at one spot
      {{-80, -170, 80, 170}, 456, 356, 3},           // the world is clamped up to 3
      {{60.17, 24.94, 60.1701, 24.9401}, 456, 356, 17},  // a few metres clamped down to 17
  };
  for (const auto& c : cases) EXPECT_NEAR(sessionMapZoomForBounds(c.box, c.width, c.height), c.zoom, 1e-9);
  const MapCamera cam = sessionMapFitCamera(LatLngBounds{0, 0, 0, 1}, 456, 356);
  EXPECT_DOUBLE_EQ(cam.center.latitude, 0);
  EXPECT_DOUBLE_EQ(cam.center.longitude, 0.5);
  EXPECT_EQ(sessionMapFitCamera(std::nullopt, 456, 356), (MapCamera{{0, 0}, 12, 0}));
}

TEST(SlippyMapCameraFit, FitBoundsKeepsTheBoxInsideThePadding) {
  const LatLngBounds box{60.15, 24.90, 60.20, 25.00};
  const MapCamera cam = fitBounds(box, 800, 600, 50, 3, 18);
  const MapViewport v(cam, 800, 600);
  double x1, y1, x2, y2;
  v.toScreen({box.south, box.west}, x1, y1);
  v.toScreen({box.north, box.east}, x2, y2);
  EXPECT_GE(std::min(x1, x2), 50 - 1e-6);
  EXPECT_LE(std::max(x1, x2), 750 + 1e-6);
  EXPECT_GE(std::min(y1, y2), 50 - 1e-6);
  EXPECT_LE(std::max(y1, y2), 550 + 1e-6);
  // One side touches the padding exactly.
  EXPECT_TRUE(std::abs(std::abs(x2 - x1) - 700) < 1e-6 || std::abs(std::abs(y2 - y1) - 500) < 1e-6);
  EXPECT_EQ(fitBounds({1, 1, 1, 1}, 800, 600, 50, 3, 18).zoom, 18);
  const LatLngBounds w = widened(box, 0.1);
  EXPECT_NEAR(w.north - w.south, 0.06, 1e-12);
}

TEST(SlippyMapTileServer, AddressesAndAgent) {
  TileServerSettings defaults;
  EXPECT_EQ(defaults.baseUrl, "https://tile.openstreetmap.org");
  EXPECT_EQ(defaults.attributionUrl, "https://www.openstreetmap.org/copyright");
  EXPECT_EQ(defaults.tileUrl({12, 2331, 1185}), "https://tile.openstreetmap.org/12/2331/1185.png");
  TileServerSettings local{"http://127.0.0.1:8080/", ""};
  EXPECT_EQ(local.tileUrl({0, 0, 0}), "http://127.0.0.1:8080/0/0/0.png");
  EXPECT_NE(tileUserAgent().find("com.kestrun"), std::string::npos);
  const std::pair<const char*, bool> addresses[] = {{"https://www.openstreetmap.org/copyright", true},
                                                    {"http://127.0.0.1:9/x", true},
                                                    {"file:///etc/passwd", false},
                                                    {"javascript:alert(1)", false},
                                                    {"", false}};
  for (const auto& [url, web] : addresses) EXPECT_EQ(isWebAddress(url), web) << url;
}

}  // namespace
}  // namespace kestrun::map
