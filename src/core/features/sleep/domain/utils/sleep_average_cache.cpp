#include "core/features/sleep/domain/utils/sleep_average_cache.h"

#include <mutex>
#include <nlohmann/json.hpp>

namespace kestrun {

namespace {

struct CacheState {
  std::mutex mutex;
  std::optional<CachedSleepAverages> averages;
  std::function<void()> extraClearer;
};

CacheState& state() {
  static CacheState s;
  return s;
}

}  // namespace

std::optional<CachedSleepAverages> cachedSleepAverages() {
  std::lock_guard lock(state().mutex);
  return state().averages;
}

void storeSleepAverages(CachedSleepAverages averages) {
  std::lock_guard lock(state().mutex);
  state().averages = std::move(averages);
}

void setSleepAverageCacheClearer(std::function<void()> clearer) {
  std::lock_guard lock(state().mutex);
  state().extraClearer = std::move(clearer);
}

void clearSleepAverageCache() {
  std::function<void()> extra;
  {
    std::lock_guard lock(state().mutex);
    state().averages.reset();
    extra = state().extraClearer;
  }
  if (extra) extra();
}

}  // namespace kestrun
