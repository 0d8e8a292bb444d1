#pragma once
// Debounce timers (RestartableTimer) whose delays run on a FakeClock: `advance` moves the clock forward and
// fires every timer that falls due on the way, each at its own time, earliest first.
#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include "core/kernel/clock.h"
#include "core/kernel/restartable_timer.h"

namespace kestrun::testing {

class FakeClockTimers {
 public:
  explicit FakeClockTimers(std::shared_ptr<FakeClock> clock) : state_(std::make_shared<State>(std::move(clock))) {}

  std::unique_ptr<RestartableTimer> make() { return std::make_unique<Timer>(state_, state_->nextId++); }
  std::function<std::unique_ptr<RestartableTimer>()> factory() {
    return [this] { return make(); };
  }

  void advance(std::chrono::milliseconds by) {
    const int64_t target = state_->clock->now().microsecondsSinceEpoch() + Duration(by).count();
    for (;;) {
      auto due = state_->pending.end();
      for (auto it = state_->pending.begin(); it != state_->pending.end(); ++it)
        if (it->second.at <= target && (due == state_->pending.end() || it->second.at < due->second.at)) due = it;
      if (due == state_->pending.end()) break;
      state_->clock->set(DateTime::fromMicrosecondsSinceEpoch(due->second.at));
      auto fire = std::move(due->second.onFire);
      state_->pending.erase(due);
      fire();
    }
    state_->clock->set(DateTime::fromMicrosecondsSinceEpoch(target));
  }
  size_t pendingCount() const { return state_->pending.size(); }

 private:
  struct Entry {
    int64_t at = 0;
    std::function<void()> onFire;
  };
  struct State {
    explicit State(std::shared_ptr<FakeClock> c) : clock(std::move(c)) {}
    std::shared_ptr<FakeClock> clock;
    std::map<int, Entry> pending;
    int nextId = 0;
  };
  class Timer : public RestartableTimer {
   public:
    Timer(std::shared_ptr<State> state, int id) : state_(std::move(state)), id_(id) {}
    ~Timer() override { cancel(); }
    void start(std::chrono::milliseconds delay, std::function<void()> onFire) override {
      state_->pending[id_] = {state_->clock->now().microsecondsSinceEpoch() + Duration(delay).count(), std::move(onFire)};
    }
    void cancel() override { state_->pending.erase(id_); }

   private:
    std::shared_ptr<State> state_;
    int id_;
  };

  std::shared_ptr<State> state_;
};

}  // namespace kestrun::testing
