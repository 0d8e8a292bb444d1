#include "core/metric_catalogue/recent_metrics_repository.h"

#include <QThreadPool>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/config/kestrun_config.h"
#include "core/kernel/errors.h"
#include "core/kernel/guarded_zone.h"
#include "core/logging/kestrun_logger.h"
#include "core/ui_rules/preference_store.h"

namespace kestrun {
namespace {

std::string recentMetricsKey() { return namespacedStorageName("recent_metrics_v1"); }

}  // namespace

RecentMetricsRepository::RecentMetricsRepository(std::shared_ptr<PreferenceStore> store, BackgroundRunner runInBackground)
    : store_(std::move(store)), runInBackground_(std::move(runInBackground)) {
  if (!runInBackground_)
    runInBackground_ = [](std::function<void()> work) { QThreadPool::globalInstance()->start(std::move(work)); };
}

RecentMetricsRepository& RecentMetricsRepository::instance() {
  static RecentMetricsRepository shared(std::make_shared<SharedPreferenceStore>());
  return shared;
}

std::vector<std::string> RecentMetricsRepository::readStored() const {
  const auto text = store_->getString(recentMetricsKey());
  if (!text) return {};
  const Json list = Json::parse(*text);
  if (!list.is_array()) throw TypeError("recent_metrics_v1 is not a list");
  std::vector<std::string> keys;
  for (const auto& k : list)
    if (k.is_string() && keys.size() < kMaxRecentMetrics) keys.push_back(k.get<std::string>());
  return keys;
}

std::vector<std::string> RecentMetricsRepository::getRecentMetrics() {
  {
    std::lock_guard lock(mutex_);
    if (loaded_) return cache_;
  }
  auto stored = readStored();
  std::lock_guard lock(mutex_);
  if (!loaded_) {
    cache_ = std::move(stored);
    loaded_ = true;
  }
  return cache_;
}

void RecentMetricsRepository::recordMetric(const std::string& metric) {
  if (metric.empty()) return;
  if (!isLoaded()) {
    try {
      getRecentMetrics();
    } catch (const std::exception& e) {
      // The record still counts; an unreadable stored list is replaced by it.
      LogManager::logger().warning("Could not read the recent metrics", e.what());
    }
  }
  std::vector<std::string> list;
  uint64_t version = 0;
  {
    std::lock_guard lock(mutex_);
    list.push_back(metric);
    for (const auto& k : cache_)
      if (k != metric && list.size() < kMaxRecentMetrics) list.push_back(k);
    cache_ = list;
    loaded_ = true;
    version = ++version_;
  }
  runInBackground_([store = store_, list = std::move(list), version, writeMutex = writeMutex_,
                    written = writtenVersion_] {
    runGuarded([&] {
      std::lock_guard lock(*writeMutex);
      if (version < *written) return;
      store->setString(recentMetricsKey(), Json(list).dump());
      *written = version;
    });
  });
}

std::vector<std::string> RecentMetricsRepository::cachedRecents() const {
  std::lock_guard lock(mutex_);
  return cache_;
}

bool RecentMetricsRepository::isLoaded() const {
  std::lock_guard lock(mutex_);
  return loaded_;
}

}  // namespace kestrun
