// Screenshots of one tile per widget view, light and dark, at a desktop and a phone width, over a data folder
// with two years of sessions: the weekly-distance chart, the samples of the three latest sessions, the
// session map on loopback tiles, performance, the latest session, a note and markdown with a formula; the
// views whose areas are not built yet in their stand-in states.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QScrollArea>

#include "core/settings/preferences.h"
#include "ui/common_components/graph/graph_with_data_query.h"
#include "ui/features/home/dashboard_widget/widget_contents.h"
#include "core/slippy_map/tile_server_settings.h"
#include "dashboard_tiles_support.h"
#include "support/gallery_shots.h"
#include "tile_chrome_support.h"
#include "ui/features/home/dashboard_widget/kestrun_widget_widget.h"
#include "ui/features/home/dashboard_widget/training_session_samples_widget_content.h"
#include "ui/features/home/providers/home_dashboard_scope.h"
#include "ui/features/training/components/map/multi_session_map_with_query_controller.h"
#include "ui/graph_widget/graph_widget_support.h"
#include "ui/kestrun_ui_library/slippy_map/tile_provider.h"
#include "ui/maps/map_test_support.h"
#include "widget_tile_fakes.h"

namespace kestrun {
namespace {

using namespace kestrun::test;
using maps_test::awaitUntil;
using maps_test::LoopbackTileServer;
namespace gw = kestrun::graph_widget_test;

// The sixteen tiles in the registry's order, with the width and height (grid units) of each on a desktop.
struct GalleryTile {
  KestrunWidgetSpecV2 spec;
  int columns, rows;
};

std::vector<GalleryTile> galleryTiles(const DateTime& today) {
  gw::ChartSpecParts chart;
  chart.id = "weekly-distance";
  chart.metrics = {gw::metric("distance", "training.distance")};
  chart.series = {gw::chartSeries("distance", GraphType::bar, 0xFF0EA5E9u)};
  chart.showLegend = false;
  chart.widgetRange = KestrunTimeRange::fromDateTimeRange({today.addDays(-84), today});
  auto chartSpec = gw::chartSpec(chart).copyWith({.title = std::string("Weekly distance")});
  return {
      {chartSpec, 2, 1},
      {tileSpec("stat", "statCard", "Distance this month"), 1, 1},
      {tileSpec("bar", "progressBar", "Weekly goal"), 1, 1},
      {tileSpec("pcal", "progressCalendar", "Consistency"), 1, 1},
      {tileSpec("table", "table", "Latest sessions"), 1, 1},
      {tileSpec("bcal", "basicCalendar", "Training calendar"), 1, 1},
      {tileSpec("clock", "clockGraph", "Time of day"), 1, 1},
      {tileSpec("map", "sessionMap", "Routes this month", {{"coloringMode", "cluster"}}), 2, 1},
      {tileSpec("samples", "trainingSessionSamples", "Latest sessions",
                {{"sampleVariables", {"hr", "speed", "power", "altitude"}}, {"showAverages", true}}),
       2, 1},
      {tileSpec("template", "trainingSessionTemplate", "Threshold intervals"), 1, 1},
      {tileSpec("recent", "recentTraining", "Latest session"), 1, 1},
      {tileSpec("sleep", "recentSleep", "Last night"), 1, 1},
      {KestrunWidgetSpecV2::fromMap({{"version", 2}, {"id", "note"}, {"title", "Note"}, {"kind", "content"},
                                     {"presentation", {{"view", "note"}}},
                                     {"content", {{"text", "Easy week before the half marathon. Keep Tuesday's intervals short, sleep 8 h."}}}}),
       1, 1},
      {KestrunWidgetSpecV2::fromMap(
           {{"version", 2}, {"id", "md"}, {"title", "Zones"}, {"kind", "content"}, {"presentation", {{"view", "markdown"}}},
            {"content",
             {{"text", "### Training stress\n\nFor a session of duration $t$ at intensity factor $IF$:\n\n"
                       "$$TSS = \\frac{t \\cdot NP \\cdot IF}{FTP \\cdot 3600} \\times 100$$\n\n"
                       "| Zone | % FTP |\n|---|---|\n| Endurance | 56–75 |\n| Threshold | 91–105 |"}}}}),
       1, 1},
      {tileSpec("perf", "performanceManagement", "Fitness"), 2, 1},
      {tileSpec("ready", "readiness", "Readiness"), 1, 1},
  };
}

// Weekly distance sums of the fixture's sessions as the metric engine gives them (a row per week).
std::vector<Json> weeklyRows(const DateTime& today) {
  std::vector<Json> rows;
  const DateTime monday = today.toLocal().startOfDay().addDays(-(today.toLocal().weekday() - 1));
  for (int w = 11; w >= 0; --w) {
    double km = 0;
    for (int d = 0; d < 7; ++d) {
      const int ago = (today.toLocal().startOfDay().millisecondsSinceEpoch() -
                       monday.addDays(-7 * w + d).millisecondsSinceEpoch()) / 86400000;
      if (ago < 0 || ago % 2) continue;
      km += (ago / 2) % 3 == 2 ? 41000 : 9800 + 400 * (w % 3);
    }
    rows.push_back({{"date", monday.addDays(-7 * w).toIso8601String()}, {"training.distance", km}});
  }
  return rows;
}

TEST(DashboardTilesGallery, EveryViewInBothThemesAndWidths) {
  CleanTileServices clean;
  QTemporaryDir prefsDir;
  Preferences::setShared(std::make_shared<Preferences>(prefsDir.path().toStdString() + "/prefs.ini"));
  LoopbackTileServer tiles;
  map::TileServerSettings::setTileServerUrl(tiles.baseUrl());
  const DateTime today = clock().now();
  TileFixtureFolder folder(today);

  for (const bool dark : {false, true}) {
    for (const bool phone : {false, true}) {
      CleanTileServices::reset();
      folder.registerStores();
      TileCache::instance().clear();
      gw::FakeGraphQuery query;
      auto services = gw::fakeServices(query);
      services.clock = std::make_shared<FakeClock>(today);
      const auto specs = galleryTiles(today);
      auto chartController = std::make_shared<GraphWithDataQueryController>(specs[0].spec, services);
      ServiceContainer::instance().put<AbstractKestrunWidgetController>(chartController, specs[0].spec.id());

      FakeDashboardHost host;
      host.loading = false;
      const int width = phone ? 420 : 1280;
      auto window = makeWindow(width, phone ? 900 : 1000, dark);
      window->setAutoFillBackground(true);
      auto* grid = new QWidget;
      auto* layout = new QGridLayout(grid);
      layout->setContentsMargins(12, 12, 12, 12);
      layout->setSpacing(8);
      const int columns = phone ? 1 : 4;
      int row = 0, column = 0;
      for (const auto& t : specs) {
        const int span = phone ? 1 : t.columns;
        if (column + span > columns) {
          ++row;
          column = 0;
        }
        auto* tile = new KestrunWidgetWidget(t.spec);
        tile->setFixedHeight(phone ? 300 : 290);
        layout->addWidget(tile, row, column, 1, span);
        column += span;
      }
      for (int c = 0; c < columns; ++c) layout->setColumnStretch(c, 1);
      HomePageOperations ops;
      ops.openWidgetEditor = [](const KestrunWidgetSpecV2&, const std::string&) {};
      auto* scope = new HomeDashboardScope(&host, ops, grid);
      auto* l = new QVBoxLayout(window.get());
      l->setContentsMargins(0, 0, 0, 0);
      l->addWidget(scope);
      window->resize(width, layout->sizeHint().height());
      window->show();
      drain();
      query.completeAll(weeklyRows(today));
      // Everything loads: the samples, the map's sessions and its tiles, the latest session.
      auto* samples = window->findChild<TrainingSessionSamplesWidgetContent*>();
      ASSERT_NE(samples, nullptr);
      ASSERT_TRUE(awaitUntil([&] {
        query.completeAll(weeklyRows(today));  // the chart's first fetch starts after the first frame
        return samples->result().has_value() && chartController->hasData() && !chartController->isLoading() &&
               !chartController->isFetching();
      }, 30000));
      auto mapController = ServiceContainer::instance().find<AbstractKestrunWidgetController>("map");
      auto* map = dynamic_cast<MultiSessionMapWithQueryController*>(mapController.get());
      ASSERT_TRUE(map);
      ASSERT_TRUE(awaitUntil([&] { return !map->loading() && map->sessions() && !map->sessions()->empty(); }, 30000));
      awaitUntil([&] { return false; }, 1500);  // tiles and cards settle
      EXPECT_EQ(samples->result()->series.size(), 3u);
      auto* chartContent = window->findChild<GraphWidgetContent*>();
      ASSERT_NE(chartContent, nullptr);
      EXPECT_EQ(chartContent->graph()->face(), GraphWidgetFace::chart);
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // replaced faces go, as the app's loop does
      drain();
      EXPECT_FALSE(samples->result()->failed);
      saveGrab(window.get(), QString("dashboard_tiles_%1_%2").arg(phone ? "phone" : "desktop", dark ? "dark" : "light"));
    }
  }
  Preferences::setShared(nullptr);
}

}  // namespace
}  // namespace kestrun
