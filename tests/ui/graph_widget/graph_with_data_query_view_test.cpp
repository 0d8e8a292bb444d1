// The chart tile's view: its four faces, the chart's identity, the statistics under it, the correlation card's
// data and the menu of a chart point.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFutureWatcher>
#include <QSignalSpy>
#include <QTest>
#include <nlohmann/json.hpp>

#include "core/kernel/service_container.h"
#include "graph_widget_support.h"
#include "ui/common_components/graph/graph_with_data_query.h"
#include "ui/common_components/graph/mobile_graph_stats_frame.h"
#include "ui/common_components/graph/training_session_menu_entries.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/general/plot_basic_graph_widget.h"

namespace kestrun {
namespace {

using namespace graph_widget_test;

class FakeStateNotifier : public GraphWidgetStateNotifier {
 public:
  const GraphWidgetViewState& state() const override { return state_; }
  void set(GraphWidgetViewState s) {
    state_ = std::move(s);
    emit stateChanged();
    QApplication::processEvents();
  }

 private:
  GraphWidgetViewState state_;
};

GraphWidgetViewState withData(bool showLegend = true) {
  GraphWidgetViewState s;
  s.hasData = true;
  s.config.id = "tile";
  s.config.showLegend = showLegend;
  KestrunVariableWithData a;
  a.variable.key = "d";
  a.variable.name = "Distance";
  a.variable.metric = "training.distance";
  a.data = dailyRows("training.distance", {5000, 7000, 6000});
  a.seriesData = a.data;
  for (auto& r : a.seriesData) r["training.distance.sum"] = r["training.distance"];
  s.data = {a};
  s.config.metrics = {a.variable};
  s.rangeStart = kNow.addDays(-10);
  s.rangeEnd = kNow;
  return s;
}

TEST(GraphWithDataQueryView, LoadingWinsThenErrorThenDataThenEmpty) {
  FakeStateNotifier notifier;
  bool edited = false;
  GraphWithDataQuery view({.widgetId = "tile", .onEditWidget = [&] { edited = true; }}, &notifier);
  view.resize(520, 320);
  view.show();

  auto s = withData();
  s.isLoading = true;
  s.hasError = true;
  notifier.set(s);
  EXPECT_EQ(view.face(), GraphWidgetFace::loading);
  s.isLoading = false;
  s.errorMessage = "Failed to load graph data. Please try again.";
  notifier.set(s);
  EXPECT_EQ(view.face(), GraphWidgetFace::error);
  EXPECT_EQ(view.errorText(), "Failed to load graph data. Please try again.");
  s.hasError = false;
  notifier.set(s);
  EXPECT_EQ(view.face(), GraphWidgetFace::chart);
  ASSERT_TRUE(view.chart());
  EXPECT_FALSE(view.chart()->inputs().configuration.showLegend) << "the table stands in for the legend";
  ASSERT_TRUE(view.statsFrame()->table());
  EXPECT_EQ(view.statsFrame()->table()->shownLabels(), QStringList{"Distance"});

  s.hasData = false;
  notifier.set(s);
  EXPECT_EQ(view.face(), GraphWidgetFace::empty);
  EXPECT_EQ(view.emptyText(), "No data for this period. Try a different date range or edit the widget.");
  ASSERT_TRUE(view.editButton());
  EXPECT_EQ(qobject_cast<KestrunLabelButton*>(view.editButton())->label(), "Edit widget");
  QTest::mouseClick(view.editButton(), Qt::LeftButton);
  EXPECT_TRUE(edited);

  GraphWithDataQuery noEdit({.widgetId = "tile"}, &notifier);
  EXPECT_EQ(noEdit.face(), GraphWidgetFace::empty);
  EXPECT_EQ(noEdit.editButton(), nullptr);
}

TEST(GraphWithDataQueryView, TheChartIsBuiltAgainOnlyWhenItsIdentityChanges) {
  FakeStateNotifier notifier;
  GraphWithDataQuery view({.widgetId = "tile"}, &notifier);
  auto s = withData();
  notifier.set(s);
  PlotBasicGraphWidget* first = view.chart();
  ASSERT_TRUE(first);
  EXPECT_EQ(view.identityKey(), "tile_true_true_false_false__false");

  s.data[0].variable.color = 0xFF00FF00u;
  notifier.set(s);
  EXPECT_EQ(view.chart(), first) << "a colour change keeps the chart";

  s.config.showCorrelations = true;
  notifier.set(s);
  EXPECT_NE(view.identityKey(), "tile_true_true_false_false__false");
  const std::string withCorrelations = view.identityKey();
  s.config.differenceSeriesKeys = {"a", "b"};
  notifier.set(s);
  EXPECT_EQ(view.identityKey(), "tile_true_true_false_false_a,b_true");
  EXPECT_NE(view.identityKey(), withCorrelations);

  notifier.set(withData(false));
  EXPECT_EQ(view.statsFrame()->table(), nullptr) << "legend off: the chart alone";
}

TEST(GraphWithDataQueryView, WithoutNotifierItReadsTheRegisteredControllerOrReportsNoState) {
  GraphWithDataQuery lost({.widgetId = "nobody"});
  EXPECT_EQ(lost.face(), GraphWidgetFace::error);
  EXPECT_EQ(lost.errorText(), "Graph state unavailable.");

  FakeGraphQuery query;
  const auto spec = chartSpec({.id = "tile-c", .metrics = {metric("d", "training.distance")}, .series = {chartSeries("d")}});
  auto controller = std::make_shared<GraphWithDataQueryController>(spec, fakeServices(query));
  ServiceContainer::instance().put<AbstractKestrunWidgetController>(controller, "tile-c");
  {
    GraphWithDataQuery view({.widgetId = "tile-c"});
    controller->updateWidget(spec);
    EXPECT_EQ(view.face(), GraphWidgetFace::loading);
    // The first frame's update joins as one re-run.
    query.completeAll(dailyRows("training.distance", {5000, 6000}));
    EXPECT_EQ(view.face(), GraphWidgetFace::chart);
  }
  ServiceContainer::instance().remove<AbstractKestrunWidgetController>("tile-c");
}

TEST(GraphWithDataQueryView, CorrelationDisplayDataTakesWhatTheMapHas) {
  EXPECT_FALSE(GraphWithDataQuery::correlationDisplayData(Json::object(), {}));
  Json partial = Json::object();
  partial["allVariableNames"] = Json::array({"A", "B"});
  partial["correlationMatrix"] = Json{{"A", {{"A", 1.0}, {"B", nullptr}}}};
  const auto d = GraphWithDataQuery::correlationDisplayData(partial, {});
  ASSERT_TRUE(d);
  EXPECT_EQ(d->allVariableNames, (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(d->selectedMetrics.empty());
  EXPECT_TRUE(d->variableColors.empty());
  EXPECT_TRUE(std::isnan(*d->correlationMatrix.find("A")->find("B")));
}

class FakeSessionMenu : public TrainingSessionMenuEntries {
 public:
  QFuture<std::vector<KestrunMenuItem>> build(QWidget*, const Json& row) override {
    rows.push_back(row);
    QPromise<std::vector<KestrunMenuItem>> p;
    p.start();
    p.addResult(std::vector<KestrunMenuItem>{KestrunMenuItem{0, "Open details", {}}});
    p.finish();
    return p.future();
  }
  std::vector<Json> rows;
};

TEST(GraphWithDataQueryView, MenuOfAChartPoint) {
  QWidget context;
  const Json session = {{"id", "s1"}, {"training.distance", 5000}};
  GraphContextMenuData atSession{Json(2), {session}};
  auto none = GraphWithDataQuery::contextMenuItems(&context, atSession, XAxisType::record);
  EXPECT_TRUE(none.result().empty()) << "no explorer registered: no entries";

  auto menu = std::make_shared<FakeSessionMenu>();
  ServiceContainer::instance().put<TrainingSessionMenuEntries>(menu);
  auto entries = GraphWithDataQuery::contextMenuItems(&context, atSession, XAxisType::record);
  ASSERT_EQ(entries.result().size(), 1u);
  EXPECT_EQ(menu->rows, std::vector<Json>{session});
  ServiceContainer::instance().remove<TrainingSessionMenuEntries>();

  GraphContextMenuData atDay{Json("2024-05-02T00:00:00.000"), {session}};
  auto day = GraphWithDataQuery::contextMenuItems(&context, atDay, XAxisType::date);
  QFutureWatcher<std::vector<KestrunMenuItem>> watcher;
  QSignalSpy finished(&watcher, &QFutureWatcherBase::finished);
  watcher.setFuture(day);
  if (!day.isFinished()) {
    ASSERT_TRUE(finished.wait(10000));
  }
  ASSERT_FALSE(day.result().empty());
  EXPECT_FALSE(day.result().front().enabled) << "the day's heading";
}

}  // namespace
}  // namespace kestrun
