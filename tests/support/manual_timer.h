#pragma once
// A debounce timer (RestartableTimer) that a test fires by hand; it remembers the last delay it was given.
#include <chrono>
#include <functional>

#include "core/kernel/restartable_timer.h"

namespace kestrun::testing {

class ManualTimer : public RestartableTimer {
 public:
  void start(std::chrono::milliseconds delay, std::function<void()> onFire) override {
    lastDelay = delay;
    pending = std::move(onFire);
    ++starts;
  }
  void cancel() override { pending = nullptr; }
  void fire() {
    if (auto f = std::move(pending)) {
      pending = nullptr;
      f();
    }
  }
  std::function<void()> pending;
  std::chrono::milliseconds lastDelay{0};
  int starts = 0;
};

}  // namespace kestrun::testing
