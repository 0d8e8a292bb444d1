// The session map offscreen: a 1280 × 800 frame of 300 one-hour routes recorded every second (~1M points)
// over cached tiles, warm (geometry and simplified forms already built); a hover hit-test over those
// routes; and hashing an 18,000-point route.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>

#include "core/features/training/components/map/route_shape_hash.h"
#include "ui/kestrun_ui_library/kestrun_widgets/session_map/session_map_widget.h"
#include "ui/kestrun_ui_library/slippy_map/slippy_map_widget.h"
#include "ui/kestrun_ui_library/slippy_map/tile_provider.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace {

using namespace kestrun;

void ensureApp() {
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_session_map";
    static char* argv[] = {name, nullptr};
    auto* a = new QApplication(argc, argv);
    ThemeManager::instance().install();
    return a;
  }();
  (void)app;
}

class SolidTiles : public TileProvider {
 public:
  void request(const map::TileId& tile, Done done) override {
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xF2, 0xEF, 0xE9 - (tile.x + tile.y) % 8));
    done(image);
  }
  void cancel(const map::TileId&) override {}
  std::string cacheKey(const map::TileId& tile) const override { return "bench:" + tile.key(); }
};

// A one-hour run: 3,600 points wandering around a loop near Helsinki, each route a little different.
std::vector<GeoPoint> hourRoute(int k, int n = 3600) {
  std::vector<GeoPoint> points;
  points.reserve(n);
  const double lat0 = 60.17 + 0.02 * std::sin(k * 0.7), lng0 = 24.94 + 0.04 * std::cos(k * 1.3);
  for (int i = 0; i < n; ++i) {
    const double a = 2 * 3.141592653589793 * i / n;
    points.push_back({lat0 + 0.02 * std::sin(a) + 0.0003 * std::sin(i * 0.05 + k),
                      lng0 + 0.04 * (1 - std::cos(a)) + 0.0003 * std::cos(i * 0.07 + k)});
  }
  return points;
}

std::vector<SessionRoute> routes300() {
  std::vector<SessionRoute> routes;
  for (int k = 0; k < 300; ++k) {
    SessionRoute r;
    r.sessionId = "s" + std::to_string(k);
    r.points = hourRoute(k);
    r.startPosition = r.points.front();
    r.endPosition = r.points.back();
    routes.push_back(std::move(r));
  }
  return routes;
}

struct Fixture {
  Fixture() {
    ensureApp();
    SessionMapInputs in;
    in.routes = routes300();
    in.tileProviderFactory = [] { return std::make_shared<SolidTiles>(); };
    in.routeColorBuilder = [](const SessionRoute&, int i) { return QColor::fromHsl((i * 37) % 360, 170, 120); };
    map = std::make_unique<SessionMapWidget>(std::move(in));
    map->resize(1280, 800);
    map->show();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    frame = QImage(1280, 800, QImage::Format_ARGB32_Premultiplied);
    map->map()->render(&frame);  // warm: tiles cached, simplified forms built
  }
  std::unique_ptr<SessionMapWidget> map;
  QImage frame;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_SessionMapFrame300Routes(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    f.map->map()->render(&f.frame);
    benchmark::DoNotOptimize(f.frame.constBits());
  }
  state.counters["points"] = 300.0 * 3600;
}
BENCHMARK(BM_SessionMapFrame300Routes)->Unit(benchmark::kMillisecond);

void BM_SessionMapHoverHitTest(benchmark::State& state) {
  Fixture& f = fixture();
  int i = 0;
  for (auto _ : state) {
    const QPointF at(300 + (i * 37) % 700, 200 + (i * 53) % 400);
    benchmark::DoNotOptimize(f.map->map()->hitValuesAt(at));
    ++i;
  }
}
BENCHMARK(BM_SessionMapHoverHitTest)->Unit(benchmark::kMicrosecond);

void BM_RouteHash18000Points(benchmark::State& state) {
  const auto points = hourRoute(3, 18000);
  for (auto _ : state) benchmark::DoNotOptimize(generateRouteHashFromPoints(points));
}
BENCHMARK(BM_RouteHash18000Points)->Unit(benchmark::kMillisecond);

}  // namespace
