// The dashboard tile: its controller by view, card and header rules, the stand-in states of neighbours not
// built yet, the chart links to the home page, the table's session removal and the drill-down.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QSignalSpy>

#include "core/chart_sync/chart_hover_bus.h"
#include "support/log_capture.h"
#include "tile_chrome_support.h"
#include "ui/common_components/graph/graph_with_data_query.h"
#include "ui/features/home/dashboard_widget/kestrun_widget_content_v2.h"
#include "ui/features/home/dashboard_widget/kestrun_widget_widget.h"
#include "ui/features/home/dashboard_widget/widget_contents.h"
#include "ui/features/home/dashboard_widget/widget_state_notifiers.h"
#include "ui/features/home/providers/home_dashboard_scope.h"
#include "ui/features/training/components/cards/training_session_details_opener.h"
#include "ui/features/training/components/map/multi_session_map_with_query_controller.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"
#include "core/graph/plot/chart_hover_controller.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_chart_stack.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/general/plot_basic_graph_widget.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_canvas.h"
#include "ui/kestrun_ui_library/kestrun_widgets/stat_card/query_value_widget.h"
#include "ui/navigation/windows/kestrun_window_manager_controller.h"
#include "ui/graph_widget/graph_widget_support.h"
#include "widget_tile_fakes.h"

namespace kestrun {
namespace {

using namespace kestrun::test;
namespace gw = kestrun::graph_widget_test;

void settle() {
  for (int i = 0; i < 6; ++i) QApplication::processEvents();
}

// The home page controller's chart links, forwarded to a real hover bus.
class BusHost : public FakeDashboardHost {
 public:
  ChartHoverBus bus;
  void handleChartHover(const std::string& id, double x, double y) override {
    bus.publishHover({id, ChartAxisType::dateTime, DateTime::fromMillisecondsSinceEpoch(std::llround(x)), y});
  }
  void addChartHoverController(const std::string& id, ChartHoverController* c) override {
    bus.subscribe({id, ChartAxisType::dateTime, c});
  }
  void setChartActive(const std::string& id, bool active) override {
    calls.push_back("setChartActive:" + id + (active ? ":on" : ":off"));
    if (active)
      bus.setActiveChart(id);
    else
      bus.clearActiveChart(id);
  }
};

// A page: tiles in a column inside the dashboard scope of `host`.
struct Page {
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  QVBoxLayout* column = new QVBoxLayout;
  HomeDashboardScope* scope;
  explicit Page(DashboardHost* host, HomePageOperations ops = {}) {
    auto* body = new QWidget;
    body->setLayout(column);
    if (!ops.openWidgetEditor) ops.openWidgetEditor = [](const KestrunWidgetSpecV2&, const std::string&) {};
    scope = new HomeDashboardScope(host, ops, body);
    auto* l = new QVBoxLayout(window.get());
    l->addWidget(scope);
    window->resize(1000, 800);
  }
  KestrunWidgetWidget* add(const KestrunWidgetSpecV2& spec, std::optional<std::string> tag = std::nullopt) {
    auto* tile = new KestrunWidgetWidget(spec, false, std::move(tag));
    tile->setMinimumHeight(260);
    column->addWidget(tile);
    return tile;
  }
  void show() {
    window->show();
    settle();
  }
};

// A chart controller on fake queries, registered under `tag`, answered with a week of distances.
std::shared_ptr<GraphWithDataQueryController> loadedChart(gw::FakeGraphQuery& query, const KestrunWidgetSpecV2& spec,
                                                          const std::string& tag, bool empty = false) {
  auto controller = std::make_shared<GraphWithDataQueryController>(spec, gw::fakeServices(query));
  ServiceContainer::instance().put<AbstractKestrunWidgetController>(controller, tag);
  settle();
  query.completeAll(empty ? std::vector<Json>{} : gw::dailyRows("training.distance", {5, 8, 12, 6, 10, 14, 9}));
  return controller;
}

KestrunWidgetSpecV2 distanceChart(const std::string& id) {
  gw::ChartSpecParts p;
  p.id = id;
  p.metrics = {gw::metric("distance", "training.distance")};
  p.series = {gw::chartSeries("distance")};
  return gw::chartSpec(p);
}

GraphWidgetContent* chartContentOf(KestrunWidgetWidget* tile) {
  return tile->findChild<GraphWidgetContent*>();
}

TEST(WidgetTile, TwoDashboardChartsMoveTheirCursorsTogether) {
  CleanTileServices clean;
  BusHost host;
  gw::FakeGraphQuery queryA, queryB;
  loadedChart(queryA, distanceChart("a"), "a");
  loadedChart(queryB, distanceChart("b"), "b");
  Page page(&host);
  auto* a = page.add(distanceChart("a"));
  auto* b = page.add(distanceChart("b"));
  page.show();
  auto* chartA = chartContentOf(a)->graph()->chart();
  auto* chartB = chartContentOf(b)->graph()->chart();
  ASSERT_TRUE(chartA && chartB);

  QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
  QApplication::sendEvent(chartContentOf(a), &enter);
  EXPECT_TRUE(host.called("setChartActive:a:on"));
  auto* canvas = chartA->chartStack()->canvas();
  const QRectF plot = canvas->plotRect();
  const QPointF at(plot.left() + plot.width() * 0.5, plot.center().y());
  QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(canvas, &move);
  settle();
  ASSERT_TRUE(chartA->hoverController().highlightX().has_value());
  ASSERT_TRUE(chartB->hoverController().highlightX().has_value()) << "the other chart's cursor follows";
  EXPECT_EQ(*chartB->hoverController().highlightX(), *chartA->hoverController().highlightX());

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(chartContentOf(a), &leave);
  EXPECT_TRUE(host.called("setChartActive:a:off"));
  EXPECT_FALSE(host.bus.activeChartId().has_value());
}

TEST(WidgetTile, RemovingAnInspectingChartClearsTheFlagAFrameLater) {
  CleanTileServices clean;
  for (const bool closed : {false, true}) {
    FakeDashboardHost host;
    gw::FakeGraphQuery query;
    loadedChart(query, distanceChart("a"), "a");
    Page page(&host);
    auto* tile = page.add(distanceChart("a"));
    page.show();
    chartContentOf(tile)->inspectController().activate();
    EXPECT_TRUE(host.called("setChartInspectActiveFor:a:on"));
    host.closed = closed;
    delete tile;
    EXPECT_FALSE(host.called("setChartInspectActiveFor:a:off")) << "not at once";
    settle();
    EXPECT_EQ(host.called("setChartInspectActiveFor:a:off"), !closed) << "a closed controller is left alone";
    CleanTileServices::reset();
  }
}

TEST(WidgetTile, APreviewTileOffersNoEditWidget) {
  CleanTileServices clean;
  FakeDashboardHost host;
  gw::ChartSpecParts nothing;  // a chart without metrics has nothing to show
  nothing.id = "a";
  const auto spec = gw::chartSpec(nothing);
  gw::FakeGraphQuery dashboardQuery, previewQuery;
  loadedChart(dashboardQuery, spec, "a", true);
  loadedChart(previewQuery, spec, "preview_a", true);
  Page page(&host);
  auto* dashboardTile = page.add(spec);
  auto* previewTile = page.add(spec, "preview_a");
  page.show();
  dashboardQuery.completeAll();
  previewQuery.completeAll();
  settle();
  EXPECT_EQ(chartContentOf(dashboardTile)->graph()->face(), GraphWidgetFace::empty);
  EXPECT_NE(chartContentOf(dashboardTile)->graph()->editButton(), nullptr);
  EXPECT_EQ(chartContentOf(previewTile)->graph()->face(), GraphWidgetFace::empty);
  EXPECT_EQ(chartContentOf(previewTile)->graph()->editButton(), nullptr);
}

TEST(WidgetTile, ControllersByViewAndTag) {
  CleanTileServices clean;
  auto& c = ServiceContainer::instance();
  const auto table = tileSpec("w1", "table");
  auto first = getTileController(table, "w1");
  EXPECT_NE(std::dynamic_pointer_cast<DataTableWithDataQueryController>(first), nullptr);
  EXPECT_EQ(getTileController(table, "w1"), first) << "two tiles of one id share the controller";

  const auto chart = tileSpec("w1", "chart");
  getTileController(chart, "w1");
  EXPECT_NE(std::dynamic_pointer_cast<GraphWithDataQueryController>(c.find<AbstractKestrunWidgetController>("w1")), nullptr)
      << "changing the view from table to chart replaces the controller";

  for (const char* view : {"trainingSessionSamples", "recentTraining", "recentSleep", "note", "markdown",
                           "performanceManagement", "readiness"})
    EXPECT_EQ(getTileController(tileSpec("x", view), "x"), nullptr) << view;
  EXPECT_NE(std::dynamic_pointer_cast<MultiSessionMapWithQueryController>(getTileController(tileSpec("m", "sessionMap"), "m")),
            nullptr);
}

TEST(WidgetTile, CardAndHeaderRules) {
  CleanTileServices clean;
  FakeDashboardHost host;
  Page page(&host);
  struct Case {
    const char* view;
    Json presentation;
    bool card;
    bool header;
  };
  const Case cases[] = {
      {"statCard", Json::object(), true, true},
      {"progressBar", Json::object(), true, true},
      {"progressBar", {{"circular", true}}, true, false},
      {"table", Json::object(), true, true},
      {"basicCalendar", Json::object(), true, true},
      {"clockGraph", Json::object(), true, true},
      {"trainingSessionTemplate", Json::object(), true, true},
      {"trainingSessionSamples", Json::object(), false, false},
      {"recentTraining", Json::object(), false, false},
      {"note", Json::object(), false, false},
      {"markdown", Json::object(), false, false},
      {"readiness", Json::object(), true, false},
  };
  std::vector<std::pair<const Case*, KestrunWidgetWidget*>> tiles;
  int n = 0;
  for (const auto& c : cases) tiles.emplace_back(&c, page.add(tileSpec("t" + std::to_string(n++), c.view, "Weekly", c.presentation)));
  page.show();
  for (const auto& [c, tile] : tiles) {
    EXPECT_EQ(tile->hasCard(), c->card) << c->view;
    EXPECT_EQ(tile->isHeaderShown(), c->header) << c->view << " " << c->presentation.dump();
    if (c->header) {
      EXPECT_EQ(tile->headerText(), "Weekly");
    }
  }
}

TEST(WidgetTile, HeaderFollowsTheControllersCopyAndEqualSpecsChangeNothing) {
  CleanTileServices clean;
  FakeDashboardHost host;
  Page page(&host);
  const auto spec = tileSpec("s1", "statCard", "Distance");
  auto* tile = page.add(spec);
  page.show();
  tile->controller()->setWidgetSpec(tileSpec("s1", "statCard", "Distance this month"));
  EXPECT_EQ(tile->headerText(), "Distance this month") << "an edit pushed into the controller shows at once";

  QSignalSpy spy(tile->tileNotifier(), &WidgetTileNotifier::changed);
  tile->setSpec(tileSpec("s1", "statCard", "Distance"));
  EXPECT_EQ(spy.count(), 0) << "an equal, newly built specification";
  tile->setSpec(tileSpec("s1", "statCard", "Other"));
  EXPECT_EQ(spy.count(), 1);
}

TEST(WidgetTile, StandInsShowOnlyTheirOwnTexts) {
  CleanTileServices clean;
  FakeDashboardHost host;
  Page page(&host);
  auto* stat = page.add(tileSpec("s", "statCard"));
  auto* bar = page.add(tileSpec("p", "progressBar"));
  auto* training = page.add(tileSpec("t", "table"));
  auto* sleep = page.add(tileSpec("z", "table", "Sleep", Json::object(), {{"type", "metricsQuery"}, {"dataset", "sleep"}, {"metrics", Json::array()}}));
  auto* calendar = page.add(tileSpec("c", "progressCalendar"));
  page.show();
  EXPECT_EQ(stat->findChild<QueryValueWidget*>()->valueText(), "–");
  EXPECT_EQ(bar->findChild<ProgressBarWidgetContent*>()->shownText(), kNoProgressDataText);
  EXPECT_EQ(training->findChild<ListWidgetContent*>()->emptyText(), kNoTrainingSessionsText);
  EXPECT_EQ(sleep->findChild<ListWidgetContent*>()->emptyText(), kNoSleepRecordsText);
  EXPECT_TRUE(calendar->hasCard());
  EXPECT_NE(calendar->findChild<QWidget*>("widgetContentEmpty"), nullptr);
  EXPECT_EQ(tileSpec("x", "progressCalendar").view(), WidgetView::progressCalendar);
}

TEST(WidgetTile, NoHomePageControllerLeavesTheContentEmpty) {
  CleanTileServices clean;
  KestrunWidgetContentV2 area(tileSpec("n", "note"), false);
  area.ensureBuilt();
  EXPECT_EQ(area.content(), nullptr);
  EXPECT_EQ(area.size(), QSize(0, 0));
}

TEST(WidgetTile, RemoveSessionAsksDeletesThenRefreshesAndKeepsTheRowOnFailure) {
  CleanTileServices clean;
  struct Case {
    const char* name;
    int choice;  // 0 cancel, 1 remove
    bool fails;
    int removals, refreshes;
  };
  const Case cases[] = {{"confirmed", 1, false, 1, 1}, {"cancelled", 0, false, 0, 0}, {"deletion fails", 1, true, 1, 0}};
  for (const auto& c : cases) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    int removals = 0, refreshes = 0;
    std::string removedId;
    removeTrainingSessionFromTable(
        &window, {{"training.id", "run-7"}, {"training.distance", 10.2}},
        [&](const std::string& id) {
          ++removals;
          removedId = id;
          if (c.fails) throw std::runtime_error("database is locked");
        },
        [&] { ++refreshes; });
    settle();
    const auto open = ModalOverlay::openOverlays(&window);
    ASSERT_EQ(open.size(), 1) << c.name;
    open.last()->finish(c.choice);
    for (int i = 0; i < 50 && removals == c.removals && refreshes < c.refreshes; ++i) settle();
    QThreadPool::globalInstance()->waitForDone();
    settle();
    EXPECT_EQ(removals, c.removals) << c.name;
    EXPECT_EQ(refreshes, c.refreshes) << c.name;
    if (c.removals) {
      EXPECT_EQ(removedId, "run-7");
    }
  }
}


TEST(WidgetTile, CalendarRangesColumnChartsAndTexts) {
  // Basic calendar navigation: 30 days from a month's first day (February runs into March), 6 from a week's.
  const auto february = basicCalendarMonthRange(DateTime::local(2025, 2, 1));
  EXPECT_EQ(february.end, DateTime::local(2025, 3, 3));
  EXPECT_EQ(basicCalendarMonthRange(DateTime::local(2025, 1, 1)).end, DateTime::local(2025, 1, 31));
  EXPECT_EQ(basicCalendarWeekRange(DateTime::local(2025, 3, 10)).end, DateTime::local(2025, 3, 16));
  EXPECT_EQ(basicCalendarDayRange(DateTime::local(2025, 3, 30)).end, DateTime::local(2025, 3, 31));

  struct Case {
    const char* column;
    std::optional<std::pair<std::string, std::string>> chart;
  };
  const Case cases[] = {{"distance", std::pair<std::string, std::string>{"training.distance", "distance"}},
                        {"sleep.sleep_score", std::pair<std::string, std::string>{"sleep.sleep_score", "sleep_score"}},
                        {"tags", std::nullopt},
                        {"position_samples", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(tableColumnChart(c.column), c.chart) << c.column;

  EXPECT_EQ(widgetContentText(tileSpec("n", "note")), "-");
  EXPECT_EQ(widgetContentText(KestrunWidgetSpecV2::fromMap(
                {{"version", 2}, {"id", "n"}, {"presentation", {{"view", "note"}}}, {"content", {{"text", ""}}}})),
            "");
}

// A progress calendar handed the range it already shows does not load again.
class FakeProgressCalendar : public ProgressCalendarWithQueryController {
 public:
  using ProgressCalendarWithQueryController::ProgressCalendarWithQueryController;
  DateTimeRange range{DateTime::local(2025, 1, 1), DateTime::local(2025, 12, 31)};
  int fetches = 0;
  DateTimeRange dateRange() const override { return range; }
  void setDateRange(const DateTimeRange& r) override { range = r; }
  QFuture<void> fetchData(bool) override {
    ++fetches;
    return QtFuture::makeReadyFuture();
  }
};

TEST(WidgetTile, ProgressCalendarReloadsOnlyForANewRangeAndShowsItsYearToggleInFullScreen) {
  CleanTileServices clean;
  const auto spec = tileSpec("pc", "progressCalendar");
  auto controller = registerController<FakeProgressCalendar>(spec);
  std::function<void(const DateTimeRange&)> onRange;
  std::vector<bool> fullScreenFlags;
  dashboardWidgetNeighbours().progressCalendarView = [&](ProgressCalendarWithQueryController&, const KestrunWidgetSpecV2&,
                                                         bool isFullScreen, std::function<void(const DateTimeRange&)> f) {
    fullScreenFlags.push_back(isFullScreen);
    onRange = std::move(f);
    return new QWidget;
  };
  CalendarWidgetContent tile(spec, false);
  CalendarWidgetContent full(spec, true);
  EXPECT_EQ(fullScreenFlags, (std::vector<bool>{false, true}));
  onRange(controller->range);
  EXPECT_EQ(controller->fetches, 0);
  onRange({DateTime::local(2024, 1, 1), DateTime::local(2024, 12, 31)});
  EXPECT_EQ(controller->fetches, 1);
}

TEST(WidgetTile, RecentCardsLoadAgainAfterAReloadOfAllWidgets) {
  CleanTileServices clean;
  FakeDashboardHost host;
  RecentWidgetContent recent(tileSpec("r", "recentTraining"), &host);
  EXPECT_EQ(recent.viewKey(), "recent_training_0");
  QWidget* first = recent.card();
  host.reloadCount = 1;
  emit host.widgetDataReloadCountChanged(1);
  EXPECT_EQ(recent.viewKey(), "recent_training_1");
  EXPECT_NE(recent.card(), first) << "a new card, which loads its record again";
  RecentWidgetContent sleep(tileSpec("z", "recentSleep"), &host);
  EXPECT_EQ(sleep.viewKey(), "recent_sleep_1");
  EXPECT_NE(sleep.card()->objectName().toStdString().find("recent_sleep_1"), std::string::npos);
}

class RecordingOpener : public TrainingSessionDetailsOpener {
 public:
  std::vector<std::string> opened;
  void openTrainingSessionDetailsById(const std::string& id, QWidget*) override { opened.push_back(id); }
};

TEST(WidgetTile, DrillDownOpensTheRecordByItsIdKeyAndLogsRowsWithout) {
  CleanTileServices clean;
  testing::LogCapture log;
  auto opener = std::make_shared<RecordingOpener>();
  ServiceContainer::instance().put<TrainingSessionDetailsOpener>(opener);
  ServiceContainer::instance().put(std::make_shared<KestrunWindowManagerController>());
  QWidget context;
  struct Case {
    const char* view;
    Json row;
    std::optional<std::string> opens;
  };
  const Case cases[] = {
      {"table", {{"training.start_time", "2025-03-01T07:00:00.000"}, {"training.id", "run-1"}}, "run-1"},
      {"table", {{"id", "run-2"}, {"training.distance", 10}}, "run-2"},
      {"sessionMap", {{"id", "ride-3"}}, "ride-3"},
      {"trainingSessionSamples", {{"id", "ride-4"}}, "ride-4"},
      // Only id keys count: a "sessionId" or a "width" is no id, so nothing opens.
      {"table", {{"sessionId", "run-5"}, {"width", 3}}, std::nullopt},
      {"note", {{"id", "n-6"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    opener->opened.clear();
    openWidgetSubDataPointInDetail(tileSpec("w", c.view), c.row, &context);
    const std::vector<std::string> expected = c.opens ? std::vector<std::string>{*c.opens} : std::vector<std::string>{};
    EXPECT_EQ(opener->opened, expected) << c.view << c.row.dump();
  }
  EXPECT_TRUE(log.contains("Uncaught zone error")) << "the row without an id is logged, not a crash";
}

}  // namespace
}  // namespace kestrun
