// The tile layer against a loopback tile server: paths and User-Agent, the fate of requests for tiles that
// leave the view, failures, the shared cache and the hosted service's request log.
#include <gtest/gtest.h>

#include <QDialog>
#include <QMessageBox>

#include "core/http/http_logs/request_log_provider.h"
#include "core/kernel/service_container.h"
#include "core/settings/preferences.h"
#include "core/slippy_map/polyline_geometry.h"
#include "map_test_support.h"
#include "ui/kestrun_ui_library/slippy_map/slippy_map_widget.h"

namespace kestrun {
namespace {

using namespace maps_test;

const GeoPoint kHelsinki{60.1699, 24.9384};

struct MapWithServer {
  explicit MapWithServer(LoopbackTileServer& server, bool abortOffscreen = true, QSize size = {256, 256}) {
    TileCache::instance().clear();
    provider = std::make_shared<NetworkTileProvider>(map::TileServerSettings{server.baseUrl(), ""});
    SlippyMapOptions options;
    options.abortOffscreenTileRequests = abortOffscreen;
    widget = std::make_unique<SlippyMapWidget>(provider, options);
    widget->resize(size);
    QObject::connect(widget.get(), &SlippyMapWidget::tileSettled, [this](int z, int x, int y, bool loaded) {
      settled.push_back({z, x, y});
      if (loaded) ++loadedCount;
    });
  }
  std::shared_ptr<NetworkTileProvider> provider;
  std::unique_ptr<SlippyMapWidget> widget;
  std::vector<map::TileId> settled;
  int loadedCount = 0;
};

TEST(TileLayer, RequestsTilesByPathWithTheAppsUserAgentAndDrawsThem) {
  LoopbackTileServer server;
  MapWithServer m(server);
  m.widget->moveCamera(kHelsinki, 12);
  m.widget->show();
  ASSERT_TRUE(awaitUntil([&] { return m.widget->pendingTileCount() == 0 && m.loadedCount > 0; }));
  const auto log = server.log();
  ASSERT_FALSE(log.empty());
  bool helsinkiTile = false;
  for (const auto& entry : log) {
    EXPECT_TRUE(std::regex_match(entry.path, std::regex(R"(/12/\d+/\d+\.png)"))) << entry.path;
    EXPECT_NE(entry.userAgent.find("com.kestrun"), std::string::npos) << entry.userAgent;
    helsinkiTile |= entry.path == "/12/2331/1185.png";
  }
  EXPECT_TRUE(helsinkiTile);
  // The tile shows instead of the loading background.
  const QImage shot = m.widget->grab().toImage();
  EXPECT_NE(shot.pixelColor(128, 128).rgb(), QColor::fromRgba(0xFFE0E0E0).rgb());
  // Drawn again from the shared cache, nothing is fetched twice.
  const size_t requests = server.log().size();
  SlippyMapWidget again(m.provider);
  again.resize(256, 256);
  again.moveCamera(kHelsinki, 12);
  again.show();
  QApplication::processEvents();
  EXPECT_EQ(again.pendingTileCount(), 0u);
  EXPECT_EQ(server.log().size(), requests);
}

TEST(TileLayer, SessionMapCancelsRequestsForTilesThatLeftTheView) {
  LoopbackTileServer server;
  server.holdTiles([](int, int x, int) { return x > 2000; });  // the Helsinki area, not the far-away view
  MapWithServer m(server, /*abortOffscreen=*/true);
  m.widget->moveCamera(kHelsinki, 12);
  m.widget->show();
  ASSERT_TRUE(awaitUntil([&] { return server.heldNow() > 0 && m.widget->pendingTileCount() > 0; }));
  const size_t helsinkiPending = m.widget->pendingTileCount();
  m.widget->moveCamera({-40, -120}, 12);  // panned far away
  ASSERT_TRUE(awaitUntil([&] { return m.widget->pendingTileCount() == 0 && m.loadedCount > 0; }));
  EXPECT_EQ(m.provider->inFlight(), 0u);
  server.release();
  // The cancelled requests never come back as tiles.
  QApplication::processEvents();
  for (const auto& t : m.settled) EXPECT_LT(t.x, 2000) << t.key();
  EXPECT_GT(helsinkiPending, 0u);
}

TEST(TileLayer, RouteMapModeLetsOutOfViewRequestsFinish) {
  LoopbackTileServer server;
  server.holdTiles([](int, int x, int) { return x > 2000; });
  MapWithServer m(server, /*abortOffscreen=*/false);
  m.widget->moveCamera(kHelsinki, 12);
  m.widget->show();
  ASSERT_TRUE(awaitUntil([&] { return server.heldNow() > 0; }));
  ASSERT_TRUE(awaitUntil([&] { return server.heldNow() == static_cast<int>(m.widget->pendingTileCount()); }));
  m.widget->moveCamera({-40, -120}, 12);
  QApplication::processEvents();
  EXPECT_GT(m.provider->inFlight(), 0u);
  server.release();
  ASSERT_TRUE(awaitUntil([&] { return m.widget->pendingTileCount() == 0; }));
  const bool helsinkiArrived = std::any_of(m.settled.begin(), m.settled.end(), [](const map::TileId& t) { return t.x > 2000; });
  EXPECT_TRUE(helsinkiArrived);
  EXPECT_TRUE(TileCache::instance().find(m.provider->cacheKey({12, 2331, 1185})).has_value());
}

TEST(TileLayer, UnreachableServerLeavesBackgroundAndRoutesWithoutADialog) {
  int closedPort;
  {
    test::FakeHttpServer probe;
    probe.start();
    closedPort = probe.port();
  }  // stopped: nothing listens there any more
  TileCache::instance().clear();
  auto provider = std::make_shared<NetworkTileProvider>(
      map::TileServerSettings{"http://127.0.0.1:" + std::to_string(closedPort), ""});
  SlippyMapWidget widget(provider);
  widget.resize(256, 256);
  widget.moveCamera(kHelsinki, 14);
  auto geometry = std::make_shared<map::PolylineGeometry>(
      std::vector<GeoPoint>{widget.geoAt({20, 128}), widget.geoAt({236, 128})});
  widget.setPolylines({{geometry, QColor(Qt::red), 6, {}, 0, 1}});
  int failures = 0;
  QObject::connect(&widget, &SlippyMapWidget::tileSettled, [&](int, int, int, bool loaded) { failures += loaded ? 0 : 1; });
  widget.show();
  ASSERT_TRUE(awaitUntil([&] { return failures > 0 && widget.pendingTileCount() == 0; }));
  EXPECT_TRUE(widget.tileFailed({14, map::tileForPoint(kHelsinki, 14).x, map::tileForPoint(kHelsinki, 14).y}));
  const QImage shot = widget.grab().toImage();
  EXPECT_EQ(shot.pixelColor(128, 40).rgb(), QColor::fromRgba(0xFFE0E0E0).rgb());
  EXPECT_EQ(shot.pixelColor(128, 128).rgb(), QColor(Qt::red).rgb());
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->isVisible() && (qobject_cast<QDialog*>(w) || qobject_cast<QMessageBox*>(w)));
}

TEST(TileLayer, UndecodableTileIsRetriedWhenBackInView) {
  LoopbackTileServer server;
  server.setBroken(true);
  MapWithServer m(server);
  m.widget->moveCamera(kHelsinki, 12);
  m.widget->show();
  const map::TileId centre = map::tileForPoint(kHelsinki, 12);
  ASSERT_TRUE(awaitUntil([&] { return m.widget->tileFailed(centre); }));
  EXPECT_EQ(m.loadedCount, 0);
  server.setBroken(false);
  m.widget->moveCamera({-40, -120}, 12);  // out of view: the failure is forgotten
  ASSERT_TRUE(awaitUntil([&] { return !m.widget->tileFailed(centre); }));
  m.widget->moveCamera(kHelsinki, 12);
  ASSERT_TRUE(awaitUntil([&] { return TileCache::instance().find(m.provider->cacheKey(centre)).has_value(); }));
}

TEST(TileLayer, TilesNeverPassTheHostedServiceClient) {
  auto log = std::make_shared<http::RequestLogProvider>();
  ServiceContainer::instance().put<http::RequestLogProvider>(log);
  LoopbackTileServer server;
  MapWithServer m(server);
  m.widget->moveCamera(kHelsinki, 12);
  m.widget->show();
  ASSERT_TRUE(awaitUntil([&] { return m.loadedCount > 0 && m.widget->pendingTileCount() == 0; }));
  EXPECT_TRUE(log->logs().empty());
  ServiceContainer::instance().remove<http::RequestLogProvider>();
}

TEST(TileLayer, TheServerAddressIsASettingDefaultingToOpenStreetMap) {
  map::TileServerSettings::setTileServerUrl("");
  EXPECT_EQ(map::TileServerSettings::current().baseUrl, "https://tile.openstreetmap.org");
  EXPECT_EQ(NetworkTileProvider().settings().baseUrl, "https://tile.openstreetmap.org");
  map::TileServerSettings::setTileServerUrl("http://127.0.0.1:1/tiles");
  EXPECT_EQ(NetworkTileProvider().cacheKey({3, 4, 2}), "http://127.0.0.1:1/tiles/3/4/2.png");
  map::TileServerSettings::setTileServerUrl("");
}

TEST(SlippyMapCache, LeastRecentlyUsedTilesLeaveFirst) {
  TileCache cache(2);
  QImage tile(1, 1, QImage::Format_ARGB32);
  cache.insert("a", tile);
  cache.insert("b", tile);
  ASSERT_TRUE(cache.find("a"));  // a is now the most recent
  cache.insert("c", tile);
  EXPECT_TRUE(cache.find("a"));
  EXPECT_FALSE(cache.find("b"));
  EXPECT_TRUE(cache.find("c"));
  cache.setCapacity(1);
  EXPECT_EQ(cache.size(), 1u);
}

TEST(SlippyMapCache, DarkFilterTurnsLightTilesDark) {
  const QImage light = generatedTile(12, 2331, 1185);
  const QImage dark = applyDarkTileFilter(light);
  ASSERT_EQ(dark.size(), light.size());
  EXPECT_LT(QColor(dark.pixel(2, 2)).lightnessF(), 0.3);
  EXPECT_GT(QColor(light.pixel(2, 2)).lightnessF(), 0.8);
}

}  // namespace
}  // namespace kestrun
