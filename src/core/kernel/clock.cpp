#include "core/kernel/clock.h"

#include <mutex>

namespace kestrun {

DateTime SystemClock::now() const {
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return DateTime::fromMicrosecondsSinceEpoch(us.count());
}

namespace {
std::mutex clockMutex;
std::shared_ptr<const Clock>& installed() {
  static std::shared_ptr<const Clock> c = std::make_shared<SystemClock>();
  return c;
}
}  // namespace

const Clock& clock() {
  std::lock_guard lock(clockMutex);
  return *installed();
}

void setClock(std::shared_ptr<const Clock> c) {
  std::lock_guard lock(clockMutex);
  installed() = c ? std::move(c) : std::make_shared<SystemClock>();
}

}  // namespace kestrun
