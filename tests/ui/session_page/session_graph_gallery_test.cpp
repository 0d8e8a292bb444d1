// Screenshots of the session sample graph for a person to look at: a one-hour five-lap run with power, the
// combined chart (heart rate left, speed right, zone and optimal-zone bands, a dashed threshold line, a
// selection, lap markers, the cursor card), the stacked chart of a miles athlete (pace and power bands),
// the elevation profile with its pill and the full-screen dialog. Both themes.
#include <QDir>
#include <QVBoxLayout>

#include "session_graph_support.h"
#include "support/gallery_shots.h"
#include "ui/features/training/components/charts/elevation_profile_graph.h"
#include "ui/features/training/components/graph/multi_value_graph/training_multi_value_graph.h"
#include "ui/features/training/components/graph/multi_value_graph/training_multi_value_multi_graph_plot.h"
#include "ui/features/training/components/graph/multi_value_graph/training_multi_value_single_graph_plot.h"
#include "ui/features/training/details/training_graph_full_screen_dialog.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_chart_stack.h"

namespace kestrun::session_graph_test {
namespace {

TrainingSession galleryRun() {
  RealisticShape shape;
  shape.id = "run-2024-06-11";
  shape.laps = 5;
  shape.lapSeconds = 720;
  shape.power = true;
  return realisticSession(shape);
}

class SessionGraphGallery : public BusFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    BusFixture::SetUp();
    QDir().mkpath(test::galleryDir() + "/session_graph");
    ThemeManager::instance().setDarkMode(GetParam());
  }
  static QString shot(const QString& name) { return "session_graph/" + name + (GetParam() ? "_dark" : "_light"); }
};

TEST_P(SessionGraphGallery, CombinedChartWithBandsThresholdSelectionAndCursor) {
  const auto s = galleryRun();
  auto controller = readyController(s);
  TrainingChartsSyncService sync(s.startTime, s.endTime);
  GraphSettingsNotifier settings;
  SessionSelectionNotifier selection;
  QWidget window;
  window.resize(1200, 560);
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(24, 24, 24, 24);
  TrainingMultiValueGraphInputs in(s);
  in.lapColors = controller->lapColors();
  in.controller = controller.get();
  in.graphId = s.id;
  in.syncService = &sync;
  in.syncChartIdPrefix = "training_training_" + s.id;
  auto* graph = new TrainingMultiValueGraph(in, settings, selection);
  column->addWidget(graph, 1);
  auto* profile = new ElevationProfileGraph(s, 120, {}, &sync, "training_elevation_" + s.id);
  column->addWidget(profile);
  settings.toggleMultipleGraphs(false);
  window.show();
  turn();
  settings.toggleHRZones(true);
  settings.toggleOptimalHRZone(true);
  settings.addThresholdLine({"1718000000000", "LT HR", 145, 0xFFEF4444, "hr", false, LineStyle::dashed});
  settings.addThresholdLine({"1718000000001", "", 12, 0xFF1D4ED8, "speed", false, LineStyle::dotted});
  selection.startSelection(s.startTime.add(std::chrono::minutes(21)));
  selection.updateSelection(s.startTime.add(std::chrono::minutes(33)));
  selection.endSelection();
  turn();
  auto* chart = graph->singleChart();
  ASSERT_TRUE(chart);
  auto* canvas = chart->stack()->canvas();
  waitForPlot(canvas);
  const double start = static_cast<double>(s.startTime.millisecondsSinceEpoch());
  hover(canvas, pixelAt(canvas, start + 2700000));
  turn();
  ASSERT_TRUE(profile->plot()->pillText());
  test::saveGrab(&window, shot("combined_chart"));
}

TEST_P(SessionGraphGallery, StackedChartOfAMilesAthlete) {
  const auto s = galleryRun();
  auto controller = readyController(s, runnerProfile(true));
  GraphSettingsNotifier settings;
  SessionSelectionNotifier selection;
  QWidget window;
  window.resize(1200, 900);
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(24, 24, 24, 24);
  TrainingMultiValueGraphInputs in(s);
  in.lapColors = controller->lapColors();
  in.controller = controller.get();
  in.graphId = s.id;
  auto* graph = new TrainingMultiValueGraph(in, settings, selection);
  column->addWidget(graph, 1);
  window.show();
  turn();
  settings.togglePaceZones(true);
  settings.togglePowerZones(true);
  settings.toggleHRZones(true);
  settings.addThresholdLine({"1718000000002", "FTP", 260, 0xFFF59E0B, "power", false, LineStyle::solid});
  turn();
  ASSERT_EQ(graph->multiChart()->rows().size(), 4u);  // hr, speed, pace, power
  for (auto* row : graph->multiChart()->rows()) waitForPlot(row->plot()->stack()->canvas());
  auto* pace = graph->multiChart()->rows()[2]->plot();
  hover(pace->stack()->canvas(), pixelAt(pace->stack()->canvas(), static_cast<double>(s.startTime.millisecondsSinceEpoch()) + 1500000));
  turn();
  test::saveGrab(&window, shot("stacked_chart"));
}

TEST_P(SessionGraphGallery, FullScreenDialog) {
  const auto s = galleryRun();
  auto controller = readyController(s);
  TrainingGraphFullScreenDialog dialog(s, controller->lapColors());
  dialog.resize(1280, 760);
  dialog.show();
  turn();
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.controller().athleteSettings().has_value(); }, 10000));
  turn();
  test::saveGrab(&dialog, shot("full_screen_dialog"));
  ServiceContainer::instance().remove<TrainingSessionDetailsController>("fullscreen");
}

INSTANTIATE_TEST_SUITE_P(Themes, SessionGraphGallery, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Dark") : std::string("Light"); });

}  // namespace
}  // namespace kestrun::session_graph_test
