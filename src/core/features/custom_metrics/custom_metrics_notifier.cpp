#include "core/features/custom_metrics/custom_metrics_notifier.h"

#include <QTimer>
#include <stdexcept>

#include "core/data/database/table_updates_signal.h"
#include "core/features/custom_metrics/custom_metric_use_cases.h"
#include "core/features/custom_metrics/data/shared_prefs_custom_metric_repository.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {

CustomMetricsNotifier::CustomMetricsNotifier(std::shared_ptr<AbstractCustomMetricRepository> store,
                                             ServiceContainer* container)
    : store_(std::move(store)), container_(container) {}

CustomMetricsNotifier::~CustomMetricsNotifier() {
  if (prefsListener_ == 0) return;
  if (auto prefs = std::dynamic_pointer_cast<SharedPrefsCustomMetricRepository>(store_))
    prefs->unlisten(prefsListener_);
}

ServiceContainer& CustomMetricsNotifier::container() const {
  return container_ ? *container_ : ServiceContainer::instance();
}

std::vector<CustomMetric> CustomMetricsNotifier::customMetrics() {
  if (!loaded_ && !loading_ && !loadScheduled_) {
    loadScheduled_ = true;
    // After the current work of the event loop, so a read during a paint notifies nobody within it.
    QTimer::singleShot(0, this, [this] { loadMetricsLazily(); });
  }
  return metrics_;
}

void CustomMetricsNotifier::runSync(const char* logPrefix, const char* failureText) {
  auto sync = container().tryFind<SyncCustomMetricsUseCase>();
  if (!sync) return;
  const auto result = sync->call();
  if (result.isSuccess()) {
    getLogger().debug(std::string(logPrefix) + "Synced " + std::to_string(result.value().count) +
                      " metrics from " + (result.value().fromCloud ? "cloud" : "local"));
  } else {
    getLogger().warning(std::string(logPrefix) + failureText + result.failure().message);
  }
}

void CustomMetricsNotifier::loadMetricsLazily() {
  loadScheduled_ = false;
  if (loading_ || loaded_) return;
  loading_ = true;
  emit changed();
  try {
    runSync("CustomMetricsNotifier: ", "Sync failed, will try loading from local: ");
    metrics_ = store_->getCustomMetrics();
    loaded_ = true;
  } catch (const std::exception& e) {
    getLogger().error("Error loading custom metrics lazily", e.what());
    metrics_.clear();
    loaded_ = true;
  } catch (...) {
    getLogger().error("Error loading custom metrics lazily", "unknown error");
    metrics_.clear();
    loaded_ = true;
  }
  loading_ = false;
  emit changed();
}

void CustomMetricsNotifier::refreshCustomMetrics() {
  try {
    runSync("CustomMetricsNotifier.refresh: ", "Sync failed: ");
    metrics_ = store_->getCustomMetrics();
  } catch (const std::exception& e) {
    getLogger().error(std::string("Error refreshing custom metrics: ") + e.what(), e.what());
    return;
  } catch (...) {
    getLogger().error("Error refreshing custom metrics: unknown error");
    return;
  }
  emit changed();
}

namespace {
template <class Result>
void throwOnFailure(const Result& result, const char* logText) {
  if (result.isSuccess()) return;
  getLogger().error(std::string(logText) + result.failure().message);
  throw std::runtime_error(result.failure().message);
}
}  // namespace

void CustomMetricsNotifier::addCustomMetric(const CustomMetric& metric) {
  if (auto save = container().tryFind<SaveCustomMetricUseCase>())
    throwOnFailure(save->call(SaveCustomMetricParams{metric}), "Failed to add custom metric: ");
  else
    store_->saveCustomMetric(metric);
  refreshCustomMetrics();
}

void CustomMetricsNotifier::updateCustomMetric(const CustomMetric& oldMetric, const CustomMetric& newMetric) {
  if (auto update = container().tryFind<UpdateCustomMetricUseCase>())
    throwOnFailure(update->call(UpdateCustomMetricParams{oldMetric, newMetric}), "Failed to update custom metric: ");
  else
    store_->updateCustomMetric(oldMetric, newMetric);
  refreshCustomMetrics();
}

void CustomMetricsNotifier::deleteCustomMetric(const CustomMetric& metric) {
  if (auto remove = container().tryFind<DeleteCustomMetricUseCase>())
    throwOnFailure(remove->call(DeleteCustomMetricParams{metric}), "Failed to delete custom metric: ");
  else
    store_->deleteCustomMetric(metric);
  refreshCustomMetrics();
}

void CustomMetricsNotifier::followStoreChanges(std::shared_ptr<sql::Database> database) {
  if (database && !tableUpdates_) {
    database_ = std::move(database);
    tableUpdates_ = std::make_unique<TableUpdatesSignal>(*database_);
    connect(tableUpdates_.get(), &TableUpdatesSignal::tablesUpdated, this, [this](const QStringList& tables) {
      if (loaded_ && tables.contains(QStringLiteral("custom_metric_definitions"))) refreshCustomMetrics();
    });
  }
  auto prefs = std::dynamic_pointer_cast<SharedPrefsCustomMetricRepository>(store_);
  if (prefs && prefsListener_ == 0) {
    // Published lists may come from any thread; they are taken over on the notifier's thread.
    prefsListener_ = prefs->listen([this](const std::vector<CustomMetric>& list) {
      QMetaObject::invokeMethod(this, [this, list] {
        if (!loaded_) return;
        metrics_ = list;
        emit changed();
      });
    });
  }
}

void CustomMetricsNotifier::dispose() {
  tableUpdates_.reset();
  database_.reset();
  try {
    if (auto prefs = std::dynamic_pointer_cast<SharedPrefsCustomMetricRepository>(store_)) prefs->dispose();
  } catch (...) {
    // Releasing the store is best effort; the notifier goes away regardless.
  }
}

}  // namespace kestrun
