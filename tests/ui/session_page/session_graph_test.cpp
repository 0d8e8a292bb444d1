// The session sample graph on screen: start-up and default selection, the combined and stacked charts with
// their cursors, the cursor sync with the elevation profile, the graph after a trim, and its place on the
// session page.
#include <QVBoxLayout>

#include "session_graph_support.h"
#include "core/features/training/providers/session_page_notifiers.h"
#include "session_page_support.h"
#include "ui/features/training/components/charts/elevation_profile_graph.h"
#include "ui/features/training/components/graph/multi_value_graph/training_multi_value_graph.h"
#include "ui/features/training/components/graph/multi_value_graph/training_multi_value_multi_graph_plot.h"
#include "ui/features/training/components/graph/multi_value_graph/training_multi_value_single_graph_plot.h"
#include "ui/features/training/details/training_graph_full_screen_dialog.h"
#include "ui/features/training/details/training_session_details.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/chart_trackball_overlay.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_chart_stack.h"

namespace kestrun::session_graph_test {
namespace {

// A ten-minute run whose sample at 90 s lies half a millisecond late, as a watch that records fractions.
TrainingSession runWithFractionalSample() {
  RealisticShape shape;
  shape.laps = 2;
  shape.lapSeconds = 300;
  TrainingSession s = realisticSession(shape);
  auto& lap = s.sessions[0].laps[0];
  const DateTime exact = shape.start.add(std::chrono::seconds(90));
  const DateTime late = exact.add(std::chrono::microseconds(500));
  for (auto* series : {&lap.speedSamples, &lap.altitudeSamples}) {
    RealSeries moved;
    for (const auto& [t, v] : *series) moved.insert(t == exact ? late : t, v);
    *series = moved;
  }
  IntSeries hr;
  for (const auto& [t, v] : lap.hrSamples) hr.insert(t == exact ? late : t, v);
  lap.hrSamples = hr;
  return s;
}

class SessionGraphTest : public BusFixture {
 protected:
  void SetUp() override {
    BusFixture::SetUp();
    window_ = std::make_unique<QWidget>();
    window_->resize(1200, 800);
    layout_ = new QVBoxLayout(window_.get());
  }
  void TearDown() override {
    window_.reset();
    BusFixture::TearDown();
  }
  TrainingMultiValueGraph* addGraph(const TrainingSession& s, TrainingSessionDetailsController* controller,
                                    TrainingChartsSyncService* sync, int height = 420) {
    TrainingMultiValueGraphInputs in(s);
    in.lapColors = controller->lapColors();
    in.onCurrentTimeChanged = [controller](std::optional<DateTime> t) { controller->updateCurrentTime(t); };
    in.controller = controller;
    in.graphId = s.id;
    in.syncService = sync;
    if (sync) in.syncChartIdPrefix = "training_training_" + s.id;
    auto* g = new TrainingMultiValueGraph(std::move(in), settings_, selection_);
    g->setFixedHeight(height);
    layout_->addWidget(g);
    return g;
  }
  void showAndStart(TrainingMultiValueGraph* g) {
    window_->show();
    turn();
    ASSERT_TRUE(g->startedUp());
    turn();
  }

  GraphSettingsNotifier settings_;
  SessionSelectionNotifier selection_;
  std::unique_ptr<QWidget> window_;
  QVBoxLayout* layout_ = nullptr;
};

TEST_F(SessionGraphTest, StartUpShowsHeartRateLeftAndSpeedRight) {
  const auto s = realisticSession();
  auto controller = readyController(s);
  auto* g = addGraph(s, controller.get(), nullptr);
  showAndStart(g);
  EXPECT_EQ(settings_.availableMetrics(),
            (std::vector<std::string>{"hr", "speed", "pace", "cadence", "distance", "altitude"}));
  EXPECT_EQ(settings_.visibleMetrics(), (std::vector<std::string>{"hr", "speed"}));
  EXPECT_EQ(g->yAxisSides().at("speed"), YAxisSide::right);
  ASSERT_TRUE(g->multiChart());
  ASSERT_EQ(g->multiChart()->rows().size(), 2u);
  EXPECT_EQ(g->mainGraphHeight(), 400);
  settings_.toggleMultipleGraphs(false);
  ASSERT_TRUE(g->singleChart());
  EXPECT_FALSE(g->multiChart());
  EXPECT_EQ(g->singleChart()->rightInset(), 40);
  EXPECT_EQ(g->mainGraphHeight(), 400);

  // Zoom entry points of the menus.
  g->zoomOut();
  EXPECT_FALSE(g->isZoomed());
  g->zoomIn();
  EXPECT_TRUE(g->isZoomed());
  EXPECT_NEAR(g->currentZoomLevel(), 1.5, 1e-9);
  g->resetZoom();
  EXPECT_FALSE(g->isZoomed());
}

TEST_F(SessionGraphTest, ASessionWithoutSamplesShowsNoChartData) {
  TrainingSession s = realisticSession();
  for (auto& lap : s.sessions[0].laps) lap = Lap(lap.id, lap.startTime, lap.endTime, lap.duration);
  auto controller = readyController(s);
  auto* g = addGraph(s, controller.get(), nullptr);
  showAndStart(g);
  EXPECT_FALSE(g->singleChart());
  EXPECT_FALSE(g->multiChart());
  EXPECT_TRUE(settings_.availableMetrics().empty());
  g->zoomIn();
  EXPECT_FALSE(g->plotXRange());
}

TEST_F(SessionGraphTest, HoverOnTheCombinedChartMovesThePageCursors) {
  const auto s = runWithFractionalSample();
  auto controller = readyController(s);
  TrainingChartsSyncService sync(s.startTime, s.endTime);
  auto* g = addGraph(s, controller.get(), &sync);
  auto* profile = new ElevationProfileGraph(s, 120, [c = controller.get()](std::optional<DateTime> t) { c->updateCurrentTime(t); },
                                            &sync, "training_elevation_" + s.id);
  layout_->addWidget(profile);
  settings_.toggleMultipleGraphs(false);
  showAndStart(g);
  // A listener on the bus: where the published elapsed time puts a chart of the same session.
  ChartHoverController listener;
  bus_->subscribe({"listener", ChartAxisType::elapsed, &listener, s.startTime, s.endTime});

  auto* chart = g->singleChart();
  ASSERT_TRUE(chart);
  auto* canvas = chart->stack()->canvas();
  const double start = static_cast<double>(s.startTime.millisecondsSinceEpoch());
  hover(canvas, pixelAt(canvas, start + 90000.5));
  EXPECT_EQ(chart->controller().highlightX(), start + 90000.5);
  ASSERT_EQ(controller->currentTime(), s.startTime.add(std::chrono::milliseconds(90001)));
  turn();
  EXPECT_EQ(listener.highlightX(), start + 90001);  // 90.001 s after the start
  auto* plot = profile->plot();
  ASSERT_TRUE(plot->pillText());
  EXPECT_TRUE(plot->pillText()->startsWith("Alt "));
  EXPECT_TRUE(plot->pillText()->endsWith(" m"));
  // The card lists hr, then speed.
  const auto card = chart->tooltip();
  ASSERT_TRUE(card);
  ASSERT_EQ(card->entries.size(), 2u);
  EXPECT_EQ(card->entries[0].label, "hr");
  EXPECT_EQ(card->entries[1].label, "speed");
  EXPECT_EQ(card->title->substr(0, 9), "00:01:30 ");

  leave(chart, canvas);
  EXPECT_FALSE(chart->controller().highlightX());
  EXPECT_FALSE(listener.highlightX());
  EXPECT_FALSE(plot->hoverController().highlightX());
  EXPECT_FALSE(plot->pillText());
  EXPECT_FALSE(bus_->activeChartId());
}

TEST_F(SessionGraphTest, HoverOnTheProfileMovesTheStackedRowsAndLeavingClearsTheTime) {
  const auto s = realisticSession();
  auto controller = readyController(s);
  TrainingChartsSyncService sync(s.startTime, s.endTime);
  auto* g = addGraph(s, controller.get(), &sync);
  auto* profile = new ElevationProfileGraph(s, 120, [c = controller.get()](std::optional<DateTime> t) { c->updateCurrentTime(t); },
                                            &sync, "training_elevation_" + s.id);
  layout_->addWidget(profile);
  showAndStart(g);
  auto* plot = profile->plot();
  const double start = static_cast<double>(s.startTime.millisecondsSinceEpoch());
  hover(plot->canvas(), pixelAt(plot->canvas(), start + 1800000));
  ASSERT_TRUE(plot->pillText());
  ASSERT_TRUE(controller->currentTime());
  turn();
  for (auto* row : g->multiChart()->rows()) {
    ASSERT_TRUE(row->plot()->controller().highlightX()) << row->key();
    EXPECT_NEAR(*row->plot()->controller().highlightX(), start + 1800000, 4000);
  }
  QEvent leaveEvent(QEvent::Leave);
  QApplication::sendEvent(plot, &leaveEvent);
  EXPECT_FALSE(plot->pillText());
  EXPECT_FALSE(controller->currentTime());
  for (auto* row : g->multiChart()->rows()) EXPECT_FALSE(row->plot()->controller().highlightX());
}

TEST_F(SessionGraphTest, AfterATrimTheCursorsSnapOnlyToTheNewRows) {
  const auto s = realisticSession();
  auto controller = readyController(s);
  auto* g = addGraph(s, controller.get(), nullptr);
  showAndStart(g);
  // The last ten minutes only.
  TrainingSession trimmed = s;
  const DateTime cut = s.startTime.add(std::chrono::minutes(50));
  for (auto& lap : trimmed.sessions[0].laps) {
    auto keep = [&](auto& series) {
      std::decay_t<decltype(series)> kept;
      for (const auto& [t, v] : series)
        if (!t.isBefore(cut)) kept.insert(t, v);
      series = kept;
    };
    keep(lap.hrSamples);
    keep(lap.speedSamples);
    keep(lap.paceSamples);
    keep(lap.cadenceSamples);
    keep(lap.distanceSamples);
    keep(lap.altitudeSamples);
  }
  g->setSession(trimmed);
  const double first = static_cast<double>(cut.millisecondsSinceEpoch());
  auto expectNewTime = [&](ChartHoverController& c, PlotCanvas* canvas) {
    hover(canvas, QPoint(static_cast<int>(canvas->plotRect().left()) + 3, static_cast<int>(canvas->plotRect().center().y())));
    ASSERT_TRUE(c.highlightX());
    EXPECT_GE(*c.highlightX(), first);
    EXPECT_TRUE(std::binary_search(c.xValues().begin(), c.xValues().end(), *c.highlightX()));
    EXPECT_EQ(c.xValues().front(), first);
  };
  for (auto* row : g->multiChart()->rows()) expectNewTime(row->plot()->controller(), row->plot()->stack()->canvas());
  settings_.toggleMultipleGraphs(false);
  expectNewTime(g->singleChart()->controller(), g->singleChart()->stack()->canvas());
}

TEST_F(SessionGraphTest, TheFullScreenDialogHasItsOwnController) {
  TrainingSession s = realisticSession();
  s.type = "";
  s.duration = std::chrono::hours(100);
  auto controller = readyController(s);
  TrainingGraphFullScreenDialog dialog(s, controller->lapColors());
  EXPECT_EQ(TrainingGraphFullScreenDialog::titleFor(s), "Training Session");
  EXPECT_EQ(TrainingGraphFullScreenDialog::durationText(std::chrono::seconds(3723)), "01:02:03");
  EXPECT_EQ(TrainingGraphFullScreenDialog::durationText(s.duration), "100:00:00");
  auto registered = ServiceContainer::instance().find<TrainingSessionDetailsController>("fullscreen");
  EXPECT_EQ(registered.get(), &dialog.controller());
  EXPECT_NE(registered.get(), controller.get());
  EXPECT_EQ(dialog.graph()->inputs().graphId, "training_graph");
  EXPECT_FALSE(dialog.graph()->inputs().syncService);
  ServiceContainer::instance().remove<TrainingSessionDetailsController>("fullscreen");
}

}  // namespace
}  // namespace kestrun::session_graph_test

namespace kestrun::session_page_test {
namespace {

TEST_F(SessionPageTest, ThePageHostsTheSampleGraphAndItsSync) {
  ServiceContainer::instance().put(std::make_shared<ChartHoverBus>());
  const auto s = realisticSession();
  auto* page = new TrainingSessionDetails(s, false, window_.get());
  window_->show();
  drain();
  auto* graph = page->sampleGraph();
  ASSERT_TRUE(graph);
  EXPECT_EQ(graph->parentWidget()->height(), 505);
  EXPECT_TRUE(page->notifiers().hasGraphSettings());
  EXPECT_TRUE(page->notifiers().hasSelection());
  EXPECT_FALSE(page->notifiers().hasLinkedSession());
  EXPECT_EQ(*graph->inputs().syncChartIdPrefix, "training_training_" + s.id);
  EXPECT_EQ(page->resolveSync(), graph->inputs().syncService);
  waitUntil([graph] { return graph->startedUp() && graph->multiChart(); });
  waitUntil([page] { return page->controller().athleteSettings().has_value(); });
  // The graph outlives rebuilds of the body (athlete settings arrived, a trim replaced the session).
  EXPECT_EQ(page->sampleGraph(), graph);
  auto subscribed = [] {
    std::vector<std::string> ids;
    for (const auto& sub : ServiceContainer::instance().find<ChartHoverBus>()->subscribers()) ids.push_back(sub.chartId);
    return ids;
  };
  EXPECT_EQ(subscribed(), (std::vector<std::string>{"training_training_" + s.id + "_multi_hr",
                                                    "training_training_" + s.id + "_multi_speed"}));
  delete page;
  drain();
  EXPECT_TRUE(subscribed().empty());
  ServiceContainer::instance().remove<ChartHoverBus>();
}

}  // namespace
}  // namespace kestrun::session_page_test
