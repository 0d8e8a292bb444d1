#include "core/metric_catalogue/queryable_metrics_provider.h"

#include <QCoreApplication>
#include <QPromise>
#include <QThread>
#include <QThreadPool>

#include "core/data/database/kestrun_database.h"
#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"
#include "core/metric_catalogue/canonical_metrics.h"
#include "core/metric_catalogue/metric_availability.h"

namespace kestrun {

QueryableMetricsProvider::QueryableMetricsProvider(DatabaseResolver resolveDatabase, QThreadPool* pool)
    : resolveDatabase_(std::move(resolveDatabase)),
      pool_(pool ? pool : QThreadPool::globalInstance()),
      state_(std::make_shared<State>()) {}

QueryableMetricsProvider::~QueryableMetricsProvider() {
  QFuture<void> running;
  {
    std::lock_guard lock(mutex_);
    running = running_;
  }
  running.waitForFinished();
}

QueryableMetricsProvider& QueryableMetricsProvider::instance() {
  static QueryableMetricsProvider* const shared = [] {
    auto* p = new QueryableMetricsProvider([] { return ServiceContainer::instance().find<KestrunDatabase>(); });
    // Views connect to it; it belongs to the UI thread whichever thread asked first.
    if (auto* app = QCoreApplication::instance(); app && QThread::currentThread() != app->thread())
      p->moveToThread(app->thread());
    return p;
  }();
  return *shared;
}

std::shared_ptr<const QueryableMetricsProvider::State> QueryableMetricsProvider::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

std::optional<bool> QueryableMetricsProvider::isAvailable(std::string_view variable) const {
  const auto s = state();
  const auto it = s->metricAvailability.find(variable);
  if (it == s->metricAvailability.end()) return std::nullopt;
  return it->second;
}

std::vector<KestrunQuerableMetric> QueryableMetricsProvider::metricsForReaders() const {
  const auto s = state();
  if (s->isInitialized && !s->availableMetrics.empty()) return s->availableMetrics;
  if (!s->allMetrics.empty()) return s->allMetrics;
  return canonicalMetrics();
}

void QueryableMetricsProvider::update(const std::function<void(State&)>& change, bool notify) {
  {
    std::lock_guard lock(mutex_);
    auto next = std::make_shared<State>(*state_);
    change(*next);
    state_ = std::move(next);
  }
  if (notify) emit changed();
}

QFuture<void> QueryableMetricsProvider::initialize() {
  std::unique_lock lock(mutex_);
  if (state_->isLoading) {
    QFuture<void> running = running_;
    lock.unlock();
    return running.then([this] {
      if (isInitialized()) LogManager::logger().debug("QueryableMetricsProvider.initialize() completed by previous call");
    });
  }
  if (state_->isInitialized && !state_->allMetrics.empty()) return QtFuture::makeReadyFuture();
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  running_ = promise->future();
  QFuture<void> result = running_;
  auto next = std::make_shared<State>(*state_);
  next->isLoading = true;
  state_ = std::move(next);
  lock.unlock();
  emit changed();
  pool_->start([this, promise] {
    runLoad();
    promise->finish();
  });
  return result;
}

void QueryableMetricsProvider::runLoad() {
  std::vector<KestrunQuerableMetric> all = canonicalMetrics();
  std::vector<KestrunQuerableMetric> appleHealth;
  for (const auto& m : all)
    if (m.supports("apple_health")) appleHealth.push_back(m);
  update([&](State& s) {
    s.allMetrics = all;
    s.appleHealthMetrics = std::move(appleHealth);
  }, false);
  try {
    const auto database = resolveDatabase_ ? resolveDatabase_() : nullptr;
    if (!database) throw StateError("The relational store is not available");
    auto result = evaluateMetricAvailability(all, relationalTableCheckRunner(*database));
    update([&](State& s) {
      s.metricAvailability = std::move(result.availability);
      s.availableMetrics = std::move(result.available);
      s.isInitialized = true;
      s.isLoading = false;
    }, true);
  } catch (const std::exception& e) {
    LogManager::logger().error(std::string("Error loading metrics: ") + e.what());
    update([](State& s) {
      s.isInitialized = false;
      s.isLoading = false;
    }, true);
  }
}

void QueryableMetricsProvider::clearState() {
  update([](State& s) {
    s.allMetrics.clear();
    s.appleHealthMetrics.clear();
    s.availableMetrics.clear();
    s.metricAvailability.clear();
    s.isInitialized = false;
  }, false);
}

QFuture<void> QueryableMetricsProvider::refresh() {
  LogManager::logger().info("QueryableMetricsProvider.refresh() called");
  QFuture<void> running;
  bool loading = false;
  {
    std::lock_guard lock(mutex_);
    loading = state_->isLoading;
    running = running_;
  }
  if (!loading) {
    clearState();
    return initialize();
  }
  LogManager::logger().debug("Refresh waiting for current load to complete...");
  auto done = std::make_shared<QPromise<void>>();
  done->start();
  running.then([this, done] {
    clearState();
    initialize().then([done] { done->finish(); });
  });
  return done->future();
}

void QueryableMetricsProvider::dispose() {
  clearState();
  disconnect(this, &QueryableMetricsProvider::changed, nullptr, nullptr);
}

}  // namespace kestrun
