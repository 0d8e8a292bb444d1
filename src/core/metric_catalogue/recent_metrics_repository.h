#pragma once
// The metrics the user picked last (at most 4, newest first), so that pickers can offer them first. Kept
// in the preferences under "recent_metrics_v1" (namespaced) as a JSON list of texts and mirrored in memory.
// One process-wide instance outside the service container, so a soft restart keeps it and its cache.
//
// Thread-safe. Reads block on the preference file; writes run in the background, in order.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kestrun {

class PreferenceStore;

class RecentMetricsRepository {
 public:
  static constexpr size_t kMaxRecentMetrics = 4;
  // Runs a write off the calling thread; by default the global thread pool.
  using BackgroundRunner = std::function<void(std::function<void()>)>;

  explicit RecentMetricsRepository(std::shared_ptr<PreferenceStore> store, BackgroundRunner runInBackground = {});
  // Over the app's shared preferences.
  static RecentMetricsRepository& instance();

  // Reads the stored list on the first call (missing: empty; a failing read throws and the next call reads
  // again), then answers from memory.
  std::vector<std::string> getRecentMetrics();
  // Puts the key first without repeats, keeps 4, and writes the list in the background (a failing write
  // goes to the uncaught-error handler; memory keeps the list). An empty key changes nothing. Before the
  // first read it reads the stored list first, so that a record never drops what was stored.
  void recordMetric(const std::string& metric);
  std::vector<std::string> cachedRecents() const;
  bool isLoaded() const;

 private:
  std::vector<std::string> readStored() const;

  std::shared_ptr<PreferenceStore> store_;
  BackgroundRunner runInBackground_;
  mutable std::mutex mutex_;
  std::vector<std::string> cache_;
  bool loaded_ = false;
  uint64_t version_ = 0;  // of the cache, so that a late write never overwrites a newer one
  std::shared_ptr<std::mutex> writeMutex_ = std::make_shared<std::mutex>();
  std::shared_ptr<uint64_t> writtenVersion_ = std::make_shared<uint64_t>(0);
};

}  // namespace kestrun
