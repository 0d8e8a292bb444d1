// The chart widget's data-query controller against a query that records its calls and completes on command.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "support/log_capture.h"
#include "core/kernel/worker_pool.h"
#include "graph_widget_support.h"

namespace kestrun {
namespace {

using namespace graph_widget_test;

class GraphControllerTest : public ::testing::Test {
 protected:
  std::unique_ptr<GraphWithDataQueryController> controller(const KestrunWidgetSpecV2& spec) {
    auto c = std::make_unique<GraphWithDataQueryController>(spec, fakeServices(query));
    c->updateWidget(spec);
    return c;
  }
  FakeGraphQuery query;
};

TEST_F(GraphControllerTest, SeriesSharingTheChartsFiltersAndRangeAreAnsweredByOneBaseQuery) {
  const KestrunFilter running("training.type", QuerableItemFilterComparison::equal, {"running"});
  auto c = controller(chartSpec({.metrics = {metric("d", "training.distance"), metric("t", "training.duration"),
                                             metric("hr", "training.hr_avg", CalculationType::average)},
                                 .series = {chartSeries("d", GraphType::bar), chartSeries("t"), chartSeries("hr")},
                                 .widgetFilters = {running}}));
  ASSERT_EQ(query.calls.size(), 1u);
  const auto& r = query.calls[0].request;
  EXPECT_EQ(r.metrics, (std::vector<std::string>{"training.distance", "training.duration", "training.hr_avg"}));
  EXPECT_FALSE(r.options.performDateCombining);
  EXPECT_FALSE(r.options.bypassCache);
  ASSERT_TRUE(r.options.filters);
  EXPECT_EQ(*r.options.filters, std::vector<KestrunFilter>{running});
  EXPECT_EQ(r.range.start, kNow.addDays(-30));
  EXPECT_TRUE(c->isLoading());

  auto rows = dailyRows("training.distance", {5000, 7000, 0});
  for (auto& row : rows) row["training.duration"] = 1800, row["training.hr_avg"] = 140;
  query.complete(0, rows);
  EXPECT_EQ(query.calls.size(), 1u);
  EXPECT_FALSE(c->isLoading());
  EXPECT_TRUE(c->hasData());
  ASSERT_EQ(c->data().size(), 3u);
  EXPECT_EQ(c->data()[0].variable.key, "d");
  EXPECT_EQ(c->data()[2].variable.key, "hr");
  EXPECT_FALSE(c->data()[0].seriesData.empty());
}

TEST_F(GraphControllerTest, ASeriesWithItsOwnRangeRunsItsOwnQueryAndWidensTheChartRange) {
  auto own = metric("long", "training.distance");
  own.timeRange = lastDays(90);
  auto c = controller(chartSpec(
      {.metrics = {metric("d", "training.duration"), own}, .series = {chartSeries("d"), chartSeries("long")}}));
  EXPECT_EQ(c->dateRange().start, kNow.addDays(-90));
  EXPECT_EQ(c->dateRange().end, kNow);
  ASSERT_EQ(query.calls.size(), 1u);
  EXPECT_EQ(query.calls[0].request.metrics, std::vector<std::string>{"training.duration"});
  EXPECT_EQ(query.calls[0].request.range.start, kNow.addDays(-30));
  query.complete(0, dailyRows("training.duration", {1800}));
  ASSERT_EQ(query.calls.size(), 2u);
  EXPECT_EQ(query.calls[1].request.metrics, std::vector<std::string>{"training.distance"});
  EXPECT_EQ(query.calls[1].request.range.start, kNow.addDays(-90));
  EXPECT_EQ(c->data().size(), 1u) << "series appear one by one";
  query.complete(1, dailyRows("training.distance", {5000}, kNow.addDays(-80).startOfDay()));
  ASSERT_EQ(c->data().size(), 2u);
  // Processed over its own range: the 80-day-old row is kept.
  EXPECT_FALSE(c->data()[1].seriesData.empty());
}

TEST_F(GraphControllerTest, TagsJoinTheBaseQueryOnlyWithAMetricAndEveryOwnQuery) {
  auto own = metric("own", "training.distance");
  own.filters = {KestrunFilter("training.type", QuerableItemFilterComparison::equal, {"cycling"})};
  auto c = controller(chartSpec({.metrics = {metric("d", "training.duration"), own},
                        .series = {chartSeries("d"), chartSeries("own")},
                        .showTags = true}));
  query.completeAll();
  ASSERT_EQ(query.calls.size(), 2u);
  EXPECT_EQ(query.calls[0].request.metrics, (std::vector<std::string>{"training.duration", "tags"}));
  EXPECT_EQ(query.calls[1].request.metrics, (std::vector<std::string>{"training.distance", "tags"}));
  EXPECT_EQ(query.calls[1].request.options.filters, own.filters);
}

TEST_F(GraphControllerTest, ThreeRequestsDuringAFetchQueueExactlyOneReRunThatKeepsAForcedRefresh) {
  struct Case {
    bool first;
    std::vector<bool> queued;
    bool rerunBypasses;
  };
  for (const Case& k : {Case{false, {false, false, false}, false}, Case{false, {false, true, false}, true},
                        Case{true, {false, false, false}, true}}) {
    FakeGraphQuery q;
    const auto spec = chartSpec({.metrics = {metric("d", "training.distance")}, .series = {chartSeries("d")}});
    GraphWithDataQueryController c(spec, fakeServices(q));
    c.updateWidget(spec, false);
    QFuture<void> first = c.fetchData(k.first);
    for (bool b : k.queued) {
      QFuture<void> queued = c.fetchData(b);
      EXPECT_TRUE(queued.isFinished()) << "a request during a fetch returns at once";
    }
    ASSERT_EQ(q.calls.size(), 1u);
    q.complete(0, dailyRows("training.distance", {1000}));
    ASSERT_EQ(q.calls.size(), 2u) << "exactly one re-run";
    EXPECT_EQ(q.calls[1].request.options.bypassCache, k.rerunBypasses);
    EXPECT_FALSE(first.isFinished()) << "the first request waits for the re-run";
    q.complete(1, dailyRows("training.distance", {2000}));
    EXPECT_EQ(q.calls.size(), 2u);
    EXPECT_TRUE(first.isFinished());
    EXPECT_FALSE(c.isFetching());
  }
}

TEST_F(GraphControllerTest, LargeSeriesAreProcessedOnTheWorkerPoolAndSmallOnesInPlace) {
  WorkerPool pool(2);
  for (const size_t rows : {size_t{2000}, size_t{2001}}) {
    FakeGraphQuery q;
    auto services = fakeServices(q);
    services.workerPool = [&pool] { return static_cast<TaskPool*>(&pool); };
    std::atomic<bool> onUiThread = false;
    services.process = [&](SeriesDataProcessorComputeInput input) {
      onUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
      return seriesDataProcessorCompute(std::move(input));
    };
    const auto spec = chartSpec({.metrics = {metric("d", "training.distance")}, .series = {chartSeries("d")},
                                 .widgetRange = lastDays(3000)});
    GraphWithDataQueryController c(spec, services);
    c.updateWidget(spec);
    std::vector<double> values(rows, 1000.0);
    QSignalSpy loaded(&c, &GraphWithDataQueryController::isLoadingChanged);
    q.complete(0, dailyRows("training.distance", values, kNow.addDays(-2900).startOfDay()));
    if (c.isLoading()) {
      ASSERT_TRUE(loaded.wait(10000));
    }
    EXPECT_FALSE(c.isLoading());
    EXPECT_EQ(onUiThread, rows <= 2000) << rows << " rows";
    ASSERT_EQ(c.data().size(), 1u);
  }
}

// A pool that takes no work: the large series falls back to processing in place.
class RefusingPool : public TaskPool {
 public:
  bool tryStart(std::function<void()>) override { return false; }
  bool isPoolThread() const override { return false; }
};

TEST_F(GraphControllerTest, ARefusedOffloadIsProcessedInPlaceWithAWarning) {
  testing::LogCapture log;
  RefusingPool pool;
  auto services = fakeServices(query);
  services.workerPool = [&pool] { return static_cast<TaskPool*>(&pool); };
  const auto spec = chartSpec({.metrics = {metric("d", "training.distance")}, .series = {chartSeries("d")},
                               .widgetRange = lastDays(3000)});
  GraphWithDataQueryController c(spec, services);
  c.updateWidget(spec);
  query.complete(0, dailyRows("training.distance", std::vector<double>(2001, 1000.0), kNow.addDays(-2900).startOfDay()));
  EXPECT_FALSE(c.isLoading());
  ASSERT_EQ(c.data().size(), 1u);
  EXPECT_FALSE(c.hasError());
  EXPECT_TRUE(log.contains("Isolate offload failed for SeriesDataProcessor.training.distance, falling back to sync path"));
}

TEST_F(GraphControllerTest, AFetchThatEndsAfterTheWidgetTurnedInlineLeavesTheInlineSeries) {
  const auto metricSpec = chartSpec({.id = "w", .metrics = {metric("d", "training.distance")}, .series = {chartSeries("d")}});
  GraphWithDataQueryController c(metricSpec, fakeServices(query));
  c.updateWidget(metricSpec);
  ASSERT_EQ(query.calls.size(), 1u);
  c.updateWidget(inlineSpec("w", {{"day", "Day"}, {"km", "Kilometres"}},
                            {Json{{"day", "2024-06-01T00:00:00.000"}, {"km", 12.5}},
                             Json{{"day", "2024-06-02T00:00:00.000"}, {"km", 8}}},
                            "day"));
  ASSERT_EQ(c.data().size(), 1u);
  EXPECT_EQ(c.data()[0].variable.key, "km");
  query.complete(0, dailyRows("training.distance", {5000, 6000}));
  ASSERT_EQ(c.data().size(), 1u);
  EXPECT_EQ(c.data()[0].variable.key, "km") << "the metric fetch's series must not replace the inline one";
  EXPECT_EQ(c.data()[0].seriesData.size(), 2u);
  EXPECT_TRUE(c.hasData());
  EXPECT_FALSE(c.isLoading());
  EXPECT_FALSE(c.isFetching());
}

TEST_F(GraphControllerTest, AFailedQueryIsAnErrorStateWithItsLogLineAndTheNextFetchClearsIt) {
  testing::LogCapture log;
  auto c = controller(chartSpec({.metrics = {metric("d", "training.distance")}, .series = {chartSeries("d")}}));
  query.fail(0, "disk on fire");
  EXPECT_TRUE(c->hasError());
  EXPECT_EQ(c->errorMessage(), "Failed to load graph data. Please try again.");
  EXPECT_FALSE(c->hasData());
  EXPECT_TRUE(c->data().empty());
  EXPECT_FALSE(c->isLoading());
  EXPECT_TRUE(log.contains("Error fetching graph data: disk on fire"));
  c->fetchData(true);
  EXPECT_FALSE(c->hasError());
  EXPECT_TRUE(query.calls[1].request.options.bypassCache);
  query.complete(1, dailyRows("training.distance", {5000}));
  EXPECT_TRUE(c->hasData());
}

TEST_F(GraphControllerTest, NothingToQueryOrANonChartSpecificationRunsNoQuery) {
  auto c = controller(chartSpec({.metrics = {metric("d", "")}, .series = {chartSeries("d")}}));
  EXPECT_TRUE(query.calls.empty());
  EXPECT_FALSE(c->hasData());
  EXPECT_FALSE(c->isLoading());
  EXPECT_TRUE(c->data().empty());

  const GraphConfiguration before = c->config();
  KestrunWidgetSpecV2 note("chart-1", "Note", WidgetKind::content, WidgetLayout{}, nullptr, nullptr, lastDays(7));
  c->updateWidget(note);
  EXPECT_EQ(c->config(), before);
  EXPECT_TRUE(query.calls.empty());
  EXPECT_NE(c->widgetSpec().presentationAs<ChartPresentation>(), nullptr);
}

TEST_F(GraphControllerTest, ChildrenOfOneCompositeQueryingOneMetricWithDifferentFiltersStayApart) {
  auto easy = metric("easy", "training.distance");
  easy.filters = {KestrunFilter("training.type", QuerableItemFilterComparison::equal, {"walking"})};
  auto hard = metric("hard", "training.distance");
  hard.filters = {KestrunFilter("training.type", QuerableItemFilterComparison::equal, {"running"})};
  auto stack = chartSeries("mix", GraphType::stackedBar);
  stack.children = {ChartSeriesChild{"easy", 0xFF16A34Au, 0}, ChartSeriesChild{"hard", 0xFFE11D48u, 1}};
  std::vector<SeriesDataProcessorComputeInput> inputs;
  auto services = fakeServices(query);
  services.process = [&](SeriesDataProcessorComputeInput in) {
    inputs.push_back(in);
    return seriesDataProcessorCompute(std::move(in));
  };
  const auto spec = chartSpec({.metrics = {metric("mix", ""), easy, hard}, .series = {stack}});
  GraphWithDataQueryController c(spec, services);
  c.updateWidget(spec);
  ASSERT_EQ(query.calls.size(), 1u) << "no base query: both children have filters of their own";
  query.complete(0, dailyRows("training.distance", {3000}));
  ASSERT_EQ(query.calls.size(), 2u);
  EXPECT_EQ(query.calls[1].request.options.filters, hard.filters);
  query.complete(1, dailyRows("training.distance", {9000}));
  ASSERT_EQ(inputs.size(), 1u);
  ASSERT_EQ(inputs[0].rawData.size(), 2u);
  EXPECT_EQ(inputs[0].rawData[0]["easy"], 3000.0);
  EXPECT_FALSE(inputs[0].rawData[0].contains("hard"));
  EXPECT_EQ(inputs[0].rawData[1]["hard"], 9000.0);
}

TEST_F(GraphControllerTest, CorrelationDataFollowsTheSwitchAfterEveryFetch) {
  for (bool on : {false, true}) {
    FakeGraphQuery q;
    const auto spec = chartSpec({.metrics = {metric("a", "training.distance"), metric("b", "training.duration")},
                                 .series = {chartSeries("a", GraphType::line, 0xFF111111u), chartSeries("b")},
                                 .showCorrelations = on});
    GraphWithDataQueryController c(spec, fakeServices(q));
    c.updateWidget(spec);
    auto rows = dailyRows("training.distance", {1, 2, 3, 4, 5});
    const double durations[] = {2, 4, 5, 4, 5};
    for (size_t i = 0; i < rows.size(); ++i) rows[i]["training.duration"] = durations[i];
    q.complete(0, rows);
    if (!on) {
      EXPECT_TRUE(c.correlationData().empty());
      continue;
    }
    const Json& d = c.correlationData();
    EXPECT_EQ(d["allVariableNames"], Json::array({"a", "b"}));
    EXPECT_NEAR(d["correlationMatrix"]["a"]["b"].get<double>(), 0.774597, 1e-6);
    EXPECT_EQ(d["variableColors"]["a"], 0xFF111111u);
    EXPECT_EQ(d["mode"], "heatmap");
  }
}

}  // namespace
}  // namespace kestrun
