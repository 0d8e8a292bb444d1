// Which catalogue metrics have data, against a real relational store, and the provider that holds the answer.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "../../support/fixture_sessions.h"
#include "../../support/log_capture.h"
#include "core/data/database/kestrun_database.h"
#include "core/metric_catalogue/canonical_metrics.h"
#include "core/metric_catalogue/metric_availability.h"
#include "core/metric_catalogue/queryable_metrics_provider.h"

namespace kestrun {
namespace {

// A store holding one Garmin session and nothing else.
class MetricAvailabilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    database_ = std::make_shared<KestrunDatabase>(dir_.path().toStdString());
    testing::addFixtureSession(*database_, "run-1", "garmin");
  }
  void TearDown() override { database_->close(); }

  // Runs the real checks and remembers each one.
  MetricTableCheckRunner recordingRunner() {
    return [this, real = relationalTableCheckRunner(*database_)](const MetricTableCheck& check) {
      std::string name = check.table;
      for (const auto& a : check.arguments)
        if (const auto* text = std::get_if<std::string>(&a)) name += ":" + *text;
      probed_.push_back(name);
      return real(check);
    };
  }
  std::vector<std::string> keysWithPrefix(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& m : canonicalMetrics())
      if (m.variable.starts_with(prefix)) out.push_back(m.variable);
    return out;
  }

  QTemporaryDir dir_;
  std::shared_ptr<KestrunDatabase> database_;
  std::vector<std::string> probed_;
};

TEST_F(MetricAvailabilityTest, OneGarminSessionMakesEveryTrainingMetricAvailable) {
  const auto result = evaluateMetricAvailability(canonicalMetrics(), recordingRunner());
  ASSERT_EQ(result.availability.size(), 315u);
  const auto training = keysWithPrefix("training.");
  ASSERT_EQ(training.size(), 98u);
  for (const auto& key : training) EXPECT_TRUE(result.availability.at(key)) << key;  // samples and zones too
  const auto sleep = keysWithPrefix("sleep.");
  ASSERT_EQ(sleep.size(), 102u);
  for (const auto& key : sleep) EXPECT_FALSE(result.availability.at(key)) << key;
  for (const auto& prefix : {"activity.", "stress.", "sensing."})
    for (const auto& key : keysWithPrefix(prefix)) EXPECT_FALSE(result.availability.at(key)) << key;
  for (const auto& prefix : {"body.", "wellness."})
    for (const auto& key : keysWithPrefix(prefix)) EXPECT_TRUE(result.availability.at(key)) << key;
  EXPECT_EQ(result.available.size(), 98u + 12u);
  EXPECT_EQ(result.available.front().variable, "training.distance");
  EXPECT_EQ(result.available.back().variable, "wellness.readiness_confidence");

  // Each domain's integrations in their order, each table once; training stops at the first that has data;
  // body and wellness ask nothing.
  const std::vector<std::string> expected = {
      "training_sessions:polar", "training_sessions:garmin",
      "oura_sleeps", "polar_sleeps", "garmin_sleeps", "intervals_sleeps", "apple_health_sleeps",
      "oura_activity_summary", "polar_activity_summary", "garmin_daily_activity_entities",
      "intervals_activity_metrics", "apple_health_activities",
      "polar_cardio_load_entities", "oura_stress_entities", "garmin_stress_entities", "intervals_stresses",
      "polar_sensing_entities", "oura_sensing_entities", "intervals_sensing_entities", "apple_health_vitals"};
  EXPECT_EQ(probed_, expected);
}

TEST_F(MetricAvailabilityTest, AMissingTableCountsAsNoDataAndIsAskedOnce) {
  database_->execute("DROP TABLE oura_sleeps");
  const auto result = evaluateMetricAvailability(canonicalMetrics(), recordingRunner());
  EXPECT_FALSE(result.availability.at("sleep.duration"));
  EXPECT_EQ(std::count(probed_.begin(), probed_.end(), "oura_sleeps"), 1);
}

TEST_F(MetricAvailabilityTest, CustomAndDotlessKeysNeedNoQuery) {
  std::vector<KestrunQuerableMetric> metrics(4);
  metrics[0].variable = " Custom.Daily_Load";
  metrics[1].variable = "tags";
  metrics[2].variable = "garmin.sleep.duration";
  metrics[3].variable = "sleep.duration";
  const auto result = evaluateMetricAvailability(metrics, recordingRunner());
  EXPECT_TRUE(result.availability.at(" Custom.Daily_Load"));
  EXPECT_TRUE(result.availability.at("tags"));
  EXPECT_TRUE(result.availability.at("garmin.sleep.duration"));  // the domain "garmin" has no rule
  EXPECT_FALSE(result.availability.at("sleep.duration"));
  EXPECT_EQ(probed_.size(), 5u);
}

TEST_F(MetricAvailabilityTest, ChecksBindTheirArgumentsAndRefuseOddNames) {
  const auto run = relationalTableCheckRunner(*database_);
  EXPECT_TRUE(run({"training_sessions", "integration = ?", {std::string("garmin")}, {}}));
  EXPECT_FALSE(run({"training_sessions", "integration = ?", {std::string("garmin' OR '1'='1")}, {}}));
  EXPECT_TRUE(run({"training_sessions", "", {}, {"total_distance"}}));
  EXPECT_FALSE(run({"training_sessions", "", {}, {"name"}}));
  EXPECT_FALSE(run({"training_sessions; DELETE FROM training_sessions", "", {}, {}}));
  EXPECT_FALSE(run({"training_sessions", "", {}, {"id) OR (1"}}));
  EXPECT_EQ(database_->select("SELECT id FROM training_sessions").size(), 1u);
}

// ---- the provider

class QueryableMetricsProviderTest : public MetricAvailabilityTest {
 protected:
  std::unique_ptr<QueryableMetricsProvider> makeProvider(std::function<void()> onResolve = {}) {
    return std::make_unique<QueryableMetricsProvider>(
        [this, onResolve] {
          ++resolved_;
          if (onResolve) onResolve();
          return database_;
        },
        &pool_);
  }
  QThreadPool pool_;
  std::atomic<int> resolved_{0};
};

TEST_F(QueryableMetricsProviderTest, LoadsOnceAndTellsListenersAboutTheLoadingFlag) {
  auto provider = makeProvider();
  std::atomic<int> changes{0};
  QObject::connect(provider.get(), &QueryableMetricsProvider::changed, provider.get(), [&] { ++changes; },
                   Qt::DirectConnection);
  EXPECT_EQ(provider->metricsForReaders().size(), 315u);  // the catalogue until loaded
  provider->initialize().waitForFinished();
  EXPECT_TRUE(provider->isInitialized());
  EXPECT_FALSE(provider->isLoading());
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(provider->allMetrics().size(), 315u);
  EXPECT_EQ(provider->availableMetrics().size(), 110u);
  EXPECT_EQ(provider->metricsForReaders().size(), 110u);
  EXPECT_EQ(provider->isAvailable("training.hr_zone_8"), true);
  EXPECT_EQ(provider->isAvailable("sleep.duration"), false);
  EXPECT_EQ(provider->isAvailable("custom.x"), std::nullopt);
  for (const auto& m : provider->appleHealthMetrics()) EXPECT_TRUE(m.supports("apple_health"));
  EXPECT_EQ(provider->appleHealthMetrics().size(), 31u + 15 + 1 + 5 + 30 + 1 + 1 + 3 + 2 + 1 + 1);

  provider->initialize().waitForFinished();  // already initialised: nothing runs
  EXPECT_EQ(resolved_, 1);
  EXPECT_EQ(changes, 2);

  provider->refresh().waitForFinished();
  EXPECT_EQ(resolved_, 2);
  EXPECT_TRUE(provider->isInitialized());
  EXPECT_EQ(changes, 4);

  provider->dispose();
  EXPECT_FALSE(provider->isInitialized());
  EXPECT_TRUE(provider->allMetrics().empty());
  provider->initialize().waitForFinished();
  EXPECT_EQ(changes, 4);  // the listener is gone after dispose
}

TEST_F(QueryableMetricsProviderTest, ASecondInitializeJoinsTheRunningLoad) {
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  auto provider = makeProvider([&] {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return release; });
  });
  auto first = provider->initialize();
  EXPECT_TRUE(provider->isLoading());
  auto second = provider->initialize();
  auto refreshed = provider->refresh();  // waits for the running load, then loads again
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  first.waitForFinished();
  second.waitForFinished();
  refreshed.waitForFinished();
  EXPECT_EQ(resolved_, 2);
  EXPECT_TRUE(provider->isInitialized());
}

TEST_F(QueryableMetricsProviderTest, AFailedLoadIsLoggedAndLeavesItUninitialised) {
  testing::LogCapture logs;
  auto provider = std::make_unique<QueryableMetricsProvider>(
      []() -> std::shared_ptr<KestrunDatabase> { throw StateError("no relational store"); }, &pool_);
  provider->initialize().waitForFinished();
  EXPECT_FALSE(provider->isInitialized());
  EXPECT_FALSE(provider->isLoading());
  EXPECT_TRUE(logs.contains("Error loading metrics: no relational store"));
  EXPECT_EQ(provider->allMetrics().size(), 315u);
  EXPECT_EQ(provider->metricsForReaders().size(), 315u);
}

}  // namespace
}  // namespace kestrun
