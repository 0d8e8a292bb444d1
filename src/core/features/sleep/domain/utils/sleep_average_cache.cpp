#include "core/features/sleep/domain/utils/sleep_average_cache.h"

#include <mutex>

namespace kestrun {

namespace {
std::mutex& clearerMutex() {
  static std::mutex m;
  return m;
}
std::function<void()>& clearerSlot() {
  static std::function<void()> clearer;
  return clearer;
}
}  // namespace

void setSleepAverageCacheClearer(std::function<void()> clearer) {
  std::lock_guard lock(clearerMutex());
  clearerSlot() = std::move(clearer);
}

void clearSleepAverageCache() {
  std::function<void()> clearer;
  {
    std::lock_guard lock(clearerMutex());
    clearer = clearerSlot();
  }
  if (clearer) clearer();
}

}  // namespace kestrun
