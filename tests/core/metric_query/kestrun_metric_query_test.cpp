#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <nlohmann/json.hpp>

#include "../../support/log_capture.h"
#include "../../support/temp_env.h"
#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "core/kernel/restartable_timer.h"
#include "core/kernel/worker_pool.h"
#include "core/metric_query/kestrun_metric_query.h"
#include "core/metric_query/metric_query_cache.h"
#include "metric_query_fakes.h"

namespace kestrun {
namespace {

using testing::FakeSources;
using Args = MetricDomainQueryArgs;

const DateTimeRange kMay{DateTime::local(2024, 5, 1), DateTime::local(2024, 5, 8)};

KestrunFilter integrationIs(const std::string& name,
                            QuerableItemFilterComparison comparison = QuerableItemFilterComparison::equal) {
  return KestrunFilter("integration", comparison, {name}, "integration-filter");
}

MetricQueryOptions noCombining() {
  MetricQueryOptions options;
  options.performDateCombining = false;
  return options;
}

class MetricQueryEngineTest : public ::testing::Test {
 protected:
  MetricQueryEngineTest() {
    services_.domains = sources_.table;
    services_.customMetrics = metrics_;
    services_.customScripts = scripts_;
    services_.customMetricSupport = support_;
  }
  std::vector<Json> query(const std::vector<std::string>& variables, MetricQueryOptions options = {}) {
    return kestrunMetricQueryWith(services_, variables, kMay, options);
  }
  std::map<std::string, std::vector<Args>> calls() const { return sources_.recorder->calls(); }

  test::ScopedTimeZone zone_{"Europe/Helsinki"};
  FakeSources sources_;
  std::shared_ptr<testing::FakeCustomMetrics> metrics_ = std::make_shared<testing::FakeCustomMetrics>();
  std::shared_ptr<testing::FakeCustomScripts> scripts_ = std::make_shared<testing::FakeCustomScripts>();
  std::shared_ptr<testing::FakeCustomSupport> support_ = std::make_shared<testing::FakeCustomSupport>();
  MetricQueryServices services_;
};

TEST_F(MetricQueryEngineTest, EachDomainReceivesItsArguments) {
  metrics_->metrics = {testing::customMetric("custom.x", CustomMetricType::calculation, "training.duration * 2")};
  MetricQueryOptions options;
  options.filters = std::vector<KestrunFilter>{integrationIs("garmin")};
  const auto rows = query({"training.distance", "sleep.sleep_score", "custom.x", "wellness.readiness_score"}, options);

  const std::vector<std::string> queryVariables = {"training.distance", "sleep.sleep_score", "wellness.readiness_score",
                                                   "training.duration", "integration"};
  const std::vector<std::string> garmin = {"garmin"};
  const auto c = calls();
  EXPECT_EQ(sources_.recorder->sources(), (std::vector<std::string>{"readiness", "sleep", "training"}));
  EXPECT_EQ(c.at("training"), (std::vector<Args>{{kMay.start, kMay.end, queryVariables, garmin, false}}));
  EXPECT_EQ(c.at("sleep"), (std::vector<Args>{{kMay.start, kMay.end, queryVariables, garmin, false}}));
  EXPECT_EQ(c.at("readiness"), (std::vector<Args>{{kMay.start, kMay.end, {}, std::nullopt, false}}));
  // The calculation's manual values are asked for with no names; the evaluation gets the custom key.
  EXPECT_EQ(support_->manualNames, (std::vector<std::vector<std::string>>{{}}));
  EXPECT_EQ(support_->evaluatedNames, (std::vector<std::vector<std::string>>{{"custom.x"}}));

  // The integration filter keeps Garmin's rows; the two runs and the night share 2 May, the later run wins.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["date"], "2024-05-02T00:00:00.000");
  EXPECT_EQ(rows[0]["training.distance"], 5000.0);
  EXPECT_EQ(rows[0]["sleep.sleep_score"], 82);
  EXPECT_EQ(rows[0]["custom.x"], 1);
}

TEST_F(MetricQueryEngineTest, DomainsFollowTheKeys) {
  const struct {
    const char* name;
    std::vector<std::string> variables;
    std::vector<KestrunFilter> filters;
    std::vector<std::string> sources;
  } cases[] = {
      {"no variables start nothing", {}, {}, {}},
      {"an Apple Health key", {"apple_health.body.weight"}, {}, {"apple_health"}},
      {"body is answered by Apple Health", {"body.weight"}, {}, {"apple_health"}},
      {"three parts name an integration, which no source answers", {"garmin.training.hr_average"}, {}, {}},
      {"a key containing custom is a custom variable", {"training.custom_notes"}, {}, {}},
      {"sensing and stress", {"sensing.spo2", "stress.average"}, {}, {"sensing", "stress"}},
      {"activity with Apple Health asks Apple Health once more",
       {"activity.steps"},
       {integrationIs("apple_health")},
       {"activity", "apple_health"}},
      {"the optimal zone needs a sport", {"training.kestrun_optimal_hr_zone_min"}, {}, {"training"}},
      {"the optimal zone with a sport",
       {"training.kestrun_optimal_hr_zone_min"},
       {KestrunFilter("training.type", QuerableItemFilterComparison::equal, {"running"})},
       {"optimal", "training"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSources fresh;
    services_.domains = fresh.table;
    MetricQueryOptions options;
    options.filters = c.filters;
    EXPECT_NO_THROW(query(c.variables, options));
    EXPECT_EQ(fresh.recorder->sources(), c.sources);
  }
}

TEST_F(MetricQueryEngineTest, SourceArgumentsFollowTheFilters) {
  MetricQueryOptions notGarmin;
  notGarmin.filters = std::vector<KestrunFilter>{integrationIs("garmin", QuerableItemFilterComparison::notEqual)};
  notGarmin.groupBy = "training.type";
  query({"training.distance", "sleep.hr_samples", "activity.steps", "stress.average"}, notGarmin);
  const auto c = calls();
  EXPECT_EQ(c.at("training").front().integrations, std::nullopt);
  EXPECT_EQ(c.at("training").front().variables,
            (std::vector<std::string>{"training.distance", "sleep.hr_samples", "activity.steps", "stress.average",
                                      "integration", "training.type"}));
  EXPECT_TRUE(c.at("sleep").front().getSamples);
  EXPECT_TRUE(c.at("activity").front().getSamples);
  EXPECT_EQ(c.at("stress").front().integrations, std::nullopt);

  MetricQueryOptions apple;
  apple.filters = std::vector<KestrunFilter>{integrationIs("apple_health")};
  FakeSources fresh;
  services_.domains = fresh.table;
  query({"activity.distance", "sleep.sleep_score"}, apple);
  const auto d = fresh.recorder->calls();
  EXPECT_FALSE(d.at("activity").front().getSamples);
  EXPECT_FALSE(d.at("sleep").front().getSamples);
  EXPECT_EQ(d.at("activity").front().integrations, (std::vector<std::string>{"apple_health"}));
  EXPECT_EQ(d.at("apple_health").front(),
            (Args{kMay.start, kMay.end, {"activity.distance", "sleep.sleep_score", "integration"}, std::nullopt, false}));
}

TEST_F(MetricQueryEngineTest, CustomVariablesFetchWhatTheyDependOn) {
  testing::LogCapture logs;
  // custom.a is a script over custom.b, itself a script over training.distance; custom.m holds manual values.
  metrics_->metrics = {testing::customMetric("custom.a", CustomMetricType::script, "custom.a", "s1"),
                       testing::customMetric("custom.b", CustomMetricType::script, "custom.b", "s2"),
                       testing::customMetric("custom.m", CustomMetricType::manualInput),
                       testing::customMetric("custom.lost", CustomMetricType::script, "custom.lost", "missing")};
  scripts_->scripts = {{"s1", "a", CustomScriptType::date, "", {"custom.b"}, 0},
                       {"s2", "b", CustomScriptType::date, "", {"training.distance"}, 0}};
  MetricQueryOptions options;
  options.performDateCombining = false;
  const auto rows = query({"custom.a", "custom.m", "custom.lost", "custom.undefined", "training.custom_notes"}, options);

  EXPECT_EQ(calls().at("training").front().variables,
            (std::vector<std::string>{"training.custom_notes", "training.distance"}));
  EXPECT_TRUE(logs.contains(
      "kestrunMetricQuery: no CustomMetric defined for id(s): custom.undefined, training.custom_notes, skipping those "
      "names"));
  EXPECT_EQ(support_->manualNames, (std::vector<std::vector<std::string>>{{"custom.m"}}));
  EXPECT_EQ(support_->evaluatedNames, (std::vector<std::vector<std::string>>{{"custom.a", "custom.lost"}}));
  // The manual value is the first of the results, then the three sessions.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0]["custom.m"], 3.0);
}

TEST_F(MetricQueryEngineTest, CustomMetricsNeedTheirSubsystem) {
  testing::LogCapture logs;
  services_.customMetrics = nullptr;
  metrics_->metrics = {testing::customMetric("custom.x", CustomMetricType::calculation, "training.duration * 2")};
  EXPECT_TRUE(query({"custom.x"}).empty());
  EXPECT_TRUE(logs.contains("no CustomMetric defined for id(s): custom.x, skipping those names"));
  EXPECT_TRUE(sources_.recorder->sources().empty());

  services_.customMetrics = metrics_;
  metrics_->metrics = {testing::customMetric("custom.broken", CustomMetricType::calculation, "max(training.distance)")};
  EXPECT_THROW(query({"custom.broken"}), std::invalid_argument);
}

TEST_F(MetricQueryEngineTest, WellnessRowsHoldTheRequestedKeys) {
  testing::LogCapture logs;
  const auto rows = query({"wellness.readiness_score", "wellness.unknown", "wellness.readiness_rhr",
                           "wellness.readiness_tsb", "wellness.readiness_confidence"});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], Json::parse(R"({"wellness.readiness_score": 74.0, "wellness.readiness_rhr": null,
                                     "wellness.readiness_tsb": 55.0, "wellness.readiness_confidence": 0.75,
                                     "date": "2024-05-02T00:00:00.000"})"));

  sources_.table->registerReadiness([](const DateTimeRange&) -> std::vector<ReadinessRangeDay> {
    throw std::runtime_error("no sleep table");
  });
  EXPECT_TRUE(query({"wellness.readiness_score"}).empty());
  EXPECT_TRUE(logs.contains("Could not compute readiness range for " + kMay.toString()));
}

TEST_F(MetricQueryEngineTest, LimitOrderAndGrouping) {
  MetricQueryOptions options;
  options.performDateCombining = false;
  options.orderBy = "training.distance";
  options.orderDirection = OrderType::ascending;
  options.groupBy = "training.type";
  const auto all = query({"training.distance"}, options);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]["training.distance"], 5000.0);
  options.limit = 2;
  const auto two = query({"training.distance"}, options);
  EXPECT_EQ(Json(two), Json(std::vector<Json>(all.begin(), all.begin() + 2)));
  options.limit = 10;
  EXPECT_EQ(query({"training.distance"}, options).size(), 3u);
  options.limit = 0;
  EXPECT_TRUE(query({"training.distance"}, options).empty());
  options.limit = -1;
  EXPECT_THROW(query({"training.distance"}, options), ArgumentError);
}

TEST_F(MetricQueryEngineTest, OptimalZoneFailuresCostOnlyTheirRow) {
  testing::LogCapture logs;
  sources_.table->registerOptimalHrZone(
      [](const std::string&, const DateTime&, const DateTime&) -> std::vector<Json> { throw std::runtime_error("x"); });
  MetricQueryOptions options;
  options.filters = std::vector<KestrunFilter>{KestrunFilter("type", QuerableItemFilterComparison::equal, {"running"})};
  options.performDateCombining = false;
  const auto rows = query({"training.kestrun_optimal_hr_zone_max"}, options);
  EXPECT_EQ(rows.size(), 2u);  // the runs; the ride fails the type filter
  EXPECT_TRUE(logs.contains("Failed to query optimal HR zone metric"));
}

TEST_F(MetricQueryEngineTest, AFailingSourceFailsTheQueryAfterTheOthersSettleAndIsNotCached) {
  std::atomic<int> sleepRuns{0};
  sources_.table->registerQuery("sleep", [&](const Args&) {
    ++sleepRuns;
    return testing::sleepRows();
  });
  sources_.table->registerQuery("training", [](const Args&) -> std::vector<Json> {
    throw std::runtime_error("database is locked");
  });
  services_.cache = std::make_shared<MetricQueryCache>(std::make_shared<FakeClock>(DateTime::utc(2024)),
                                                       std::unique_ptr<RestartableTimer>());
  EXPECT_THROW(query({"training.distance", "sleep.sleep_score"}), std::runtime_error);
  EXPECT_EQ(sleepRuns, 1);
  EXPECT_EQ(services_.cache->entryCount(), 0u);
}

TEST_F(MetricQueryEngineTest, ABypassingQueryRefreshesTheCacheWithinItsLimit) {
  services_.cache = std::make_shared<MetricQueryCache>(std::make_shared<FakeClock>(DateTime::utc(2024)),
                                                       std::unique_ptr<RestartableTimer>());
  for (size_t n : {20000u, 20001u}) {
    SCOPED_TRACE(n);
    services_.cache->bumpRevision();
    std::vector<Json> many(n, Json::parse(R"({"training.distance": 1.0})"));
    std::atomic<int> runs{0};
    sources_.table->registerQuery("training", [&](const Args&) {
      ++runs;
      return many;
    });
    MetricQueryOptions options;
    options.performDateCombining = false;
    options.bypassCache = true;
    EXPECT_EQ(query({"training.distance"}, options).size(), n);
    options.bypassCache = false;
    query({"training.distance"}, options);
    EXPECT_EQ(runs, n == 20000u ? 1 : 2);
  }
}

TEST_F(MetricQueryEngineTest, LargeResultsArePostProcessedOnTheWorkerPool) {
  auto pool = std::make_shared<testing::FakeTaskPool>();
  services_.workerPool = pool;
  for (size_t n : {2000u, 2001u}) {
    std::vector<Json> many(n, Json::parse(R"({"training.distance": 1.0})"));
    sources_.table->registerQuery("training", [many](const Args&) { return many; });
    pool->offered = 0;
    query({"training.distance"});
    EXPECT_EQ(pool->offered, n == 2000u ? 0 : 1) << n;
  }
  // Samples to expand leave the calling thread whatever the row count.
  sources_.table->registerQuery("activity", [](const Args&) {
    return std::vector<Json>{Json::parse(R"({"activity.hr_samples": [{"hr": 60, "timestamp": "2024-05-02T10:00:00.000"}],
                                             "activity.day": "2024-05-02T00:00:00.000"})")};
  });
  pool->offered = 0;
  const auto rows = query({"activity.hr_samples"}, noCombining());
  EXPECT_EQ(pool->offered, 1);
  EXPECT_EQ(rows.size(), 2u);
}

TEST_F(MetricQueryEngineTest, TagsAreJoinedAndFilteredOn) {
  auto tags = std::make_shared<testing::FakeTagRepository>();
  const DateTime may2 = DateTime::local(2024, 5, 2);
  tags->tags = {testing::tagModel("race", "Race", "run-1", may2, may2),
                testing::tagModel("camp", "Camp", std::nullopt, may2, DateTime::local(2024, 5, 4))};
  services_.tags = tags;
  MetricQueryOptions options;
  options.performDateCombining = false;
  options.filters = std::vector<KestrunFilter>{KestrunFilter("tags", QuerableItemFilterComparison::equal, {"race"})};
  const auto rows = query({"training.distance", "sleep.sleep_score"}, options);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["id"], "run-1");
  // Training rows carry no day key, so only their session's tags join them.
  EXPECT_EQ(rows[0]["tags"], Json::parse(R"(["Race"])"));

  options.filters.reset();
  const auto all = query({"training.distance", "sleep.sleep_score", "tags"}, options);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[3]["tags"], Json::parse(R"(["Camp"])"));  // the night, by its sleep day
  EXPECT_FALSE(all[2].contains("tags"));
}

TEST(MetricQueryFanOut, SourcesRunTogetherAndACallerOnThePoolNeverWaitsOnQueuedWork) {
  // Both sources wait for each other: the query ends only when they run at the same time.
  std::mutex mutex;
  std::condition_variable changed;
  int started = 0;
  auto meet = [&](std::vector<Json> rows) {
    return [&, rows](const Args&) {
      std::unique_lock lock(mutex);
      ++started;
      changed.notify_all();
      changed.wait(lock, [&] { return started == 2; });
      return rows;
    };
  };
  auto table = std::make_shared<MetricDomainQueryTable>();
  table->registerQuery("training", meet(testing::trainingRows()));
  table->registerQuery("sleep", meet(testing::sleepRows()));
  MetricQueryServices services;
  services.domains = table;
  services.workerPool = std::make_shared<WorkerPool>(2);
  EXPECT_EQ(kestrunMetricQueryWith(services, {"training.distance", "sleep.sleep_score"}, kMay,
                                   noCombining())
                .size(),
            4u);

  // A query running on the only thread of a pool runs its own sources there.
  auto single = std::make_shared<WorkerPool>(1);
  auto table2 = std::make_shared<MetricDomainQueryTable>();
  for (const char* name : {"training", "sleep", "stress"})
    table2->registerQuery(name, [](const Args&) { return testing::trainingRows(); });
  MetricQueryServices onPool;
  onPool.domains = table2;
  onPool.workerPool = single;
  auto future = single->run([&] {
    return kestrunMetricQueryWith(onPool, {"training.distance", "sleep.sleep_score", "stress.average"}, kMay,
                                  noCombining());
  });
  EXPECT_EQ(future.result().size(), 9u);
}

}  // namespace
}  // namespace kestrun
