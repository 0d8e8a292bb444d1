#pragma once
// The older custom metric store: one JSON array of map forms (names without the "custom." prefix) in the
// app's preferences. The app falls back to it only when start-up fails. It assigns no ids, validates no names,
// never throws on reading (an unreadable text is an empty list) and ignores write errors.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/features/custom_metrics/custom_metric.h"

namespace kestrun {

class Preferences;

class SharedPrefsCustomMetricRepository : public AbstractCustomMetricRepository {
 public:
  using Listener = std::function<void(const std::vector<CustomMetric>&)>;

  // Null preferences: every read is empty and every write is dropped.
  explicit SharedPrefsCustomMetricRepository(std::shared_ptr<Preferences> preferences);

  static std::string storageKey();  // namespacedStorageName("custom_metrics")

  std::vector<CustomMetric> getCustomMetrics() override;
  void saveCustomMetric(const CustomMetric& metric) override;
  // Every entry named like the stored metric goes; the changed metric is appended.
  void updateCustomMetric(const CustomMetric& oldMetric, const CustomMetric& newMetric) override;
  void deleteCustomMetric(const CustomMetric& metric) override;

  // The lists published after the call, until `unlisten` or `dispose`. Returns the listener's id.
  int listen(Listener listener);
  void unlisten(int id);
  // Publishes the stored list once, as the store does when it is set up.
  void initialize() { notifyListeners(); }
  // Ends publishing: listeners are dropped and later ones are never called.
  void dispose();

 private:
  void saveToStorage(const std::vector<CustomMetric>& metrics);
  void notifyListeners();

  std::shared_ptr<Preferences> preferences_;
  std::mutex mutex_;
  std::map<int, Listener> listeners_;
  int nextId_ = 0;
  bool closed_ = false;
};

}  // namespace kestrun
