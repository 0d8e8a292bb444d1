#include "core/common_components/graph/limits/debouncer.h"

namespace kestrun {

Debouncer::Debouncer(std::chrono::milliseconds delay, const TimerFactory& makeTimer)
    : delay_(delay), timer_(makeTimer ? makeTimer() : makeUiThreadTimer()) {}

void Debouncer::run(std::function<void()> action) {
  *pending_ = true;
  timer_->start(delay_, [pending = pending_, action = std::move(action)] {
    *pending = false;
    if (action) action();
  });
}

void Debouncer::cancel() {
  timer_->cancel();
  *pending_ = false;
}

KeyedDebouncer::KeyedDebouncer(std::chrono::milliseconds delay, Debouncer::TimerFactory makeTimer)
    : delay_(delay), makeTimer_(std::move(makeTimer)) {}

void KeyedDebouncer::run(const std::string& key, std::function<void()> action) {
  auto& slot = debouncers_[key];
  if (!slot) slot = std::make_unique<Debouncer>(delay_, makeTimer_);
  slot->run(std::move(action));
}

bool KeyedDebouncer::isPending(const std::string& key) const {
  const auto it = debouncers_.find(key);
  return it != debouncers_.end() && it->second->isPending();
}

int KeyedDebouncer::pendingCount() const {
  int n = 0;
  for (const auto& [key, d] : debouncers_) n += d->isPending() ? 1 : 0;
  return n;
}

}  // namespace kestrun
