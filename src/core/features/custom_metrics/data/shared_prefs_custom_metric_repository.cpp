#include "core/features/custom_metrics/data/shared_prefs_custom_metric_repository.h"

#include <algorithm>

#include "core/config/kestrun_config.h"
#include "core/settings/preferences.h"

namespace kestrun {

SharedPrefsCustomMetricRepository::SharedPrefsCustomMetricRepository(std::shared_ptr<Preferences> preferences)
    : preferences_(std::move(preferences)) {}

std::string SharedPrefsCustomMetricRepository::storageKey() { return namespacedStorageName("custom_metrics"); }

std::vector<CustomMetric> SharedPrefsCustomMetricRepository::getCustomMetrics() {
  try {
    if (!preferences_) return {};
    const std::string text = preferences_->getString(storageKey()).value_or("[]");
    if (text.empty()) return {};
    const Json list = Json::parse(text);
    if (!list.is_array()) return {};
    std::vector<CustomMetric> metrics;
    for (const Json& element : list) {  // a bad element throws: the whole list reads as empty
      CustomMetric metric = CustomMetric::fromMap(element);
      metric.name = CustomMetricNameUtils::withPrefix(metric.name);
      metrics.push_back(std::move(metric));
    }
    return metrics;
  } catch (...) {
    return {};
  }
}

void SharedPrefsCustomMetricRepository::saveCustomMetric(const CustomMetric& metric) {
  auto metrics = getCustomMetrics();
  metrics.push_back(metric);
  saveToStorage(metrics);
  notifyListeners();
}

void SharedPrefsCustomMetricRepository::updateCustomMetric(const CustomMetric& oldMetric,
                                                           const CustomMetric& newMetric) {
  auto metrics = getCustomMetrics();
  std::erase_if(metrics, [&](const CustomMetric& m) { return m.name == oldMetric.name; });
  metrics.push_back(newMetric);
  saveToStorage(metrics);
  notifyListeners();
}

void SharedPrefsCustomMetricRepository::deleteCustomMetric(const CustomMetric& metric) {
  auto metrics = getCustomMetrics();
  std::erase_if(metrics, [&](const CustomMetric& m) { return m.name == metric.name; });
  saveToStorage(metrics);
  notifyListeners();
}

int SharedPrefsCustomMetricRepository::listen(Listener listener) {
  std::lock_guard lock(mutex_);
  const int id = ++nextId_;
  if (!closed_) listeners_.emplace(id, std::move(listener));
  return id;
}

void SharedPrefsCustomMetricRepository::unlisten(int id) {
  std::lock_guard lock(mutex_);
  listeners_.erase(id);
}

void SharedPrefsCustomMetricRepository::dispose() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  listeners_.clear();
}

void SharedPrefsCustomMetricRepository::saveToStorage(const std::vector<CustomMetric>& metrics) {
  try {
    if (!preferences_) return;
    Json list = Json::array();
    for (const CustomMetric& metric : metrics) {
      Json map = metric.toMap();
      map["name"] = CustomMetricNameUtils::withoutPrefix(metric.name);
      list.push_back(std::move(map));
    }
    preferences_->setString(storageKey(), list.dump());
  } catch (...) {
    // A failed write leaves the stored text as it was; this store reports nothing.
  }
}

void SharedPrefsCustomMetricRepository::notifyListeners() {
  const auto metrics = getCustomMetrics();
  std::vector<Listener> listeners;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, listener] : listeners_) listeners.push_back(listener);
  }
  // Called outside the lock so a listener may read or change the store.
  for (const auto& listener : listeners) listener(metrics);
}

}  // namespace kestrun
