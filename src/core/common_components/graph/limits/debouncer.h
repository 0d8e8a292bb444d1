#pragma once
// Runs an action once its caller has been quiet for a while: each call drops the pending run and waits anew.
// On the UI thread's event loop (a single-shot QTimer); tests give a timer they fire themselves.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/kernel/restartable_timer.h"

namespace kestrun {

class Debouncer {
 public:
  using TimerFactory = std::function<std::unique_ptr<RestartableTimer>()>;
  explicit Debouncer(std::chrono::milliseconds delay, const TimerFactory& makeTimer = {});

  // Cancels the pending run, if any, and schedules `action` after the delay.
  void run(std::function<void()> action);
  void cancel();
  bool isPending() const { return *pending_; }
  std::chrono::milliseconds delay() const { return delay_; }

 private:
  std::chrono::milliseconds delay_;
  std::unique_ptr<RestartableTimer> timer_;
  std::shared_ptr<bool> pending_ = std::make_shared<bool>(false);
};

// One debouncer per key, each with its own wait: quick calls for one key collapse into the last, calls for
// different keys never cancel each other.
class KeyedDebouncer {
 public:
  explicit KeyedDebouncer(std::chrono::milliseconds delay, Debouncer::TimerFactory makeTimer = {});
  void run(const std::string& key, std::function<void()> action);
  bool isPending(const std::string& key) const;
  int pendingCount() const;

 private:
  std::chrono::milliseconds delay_;
  Debouncer::TimerFactory makeTimer_;
  std::map<std::string, std::unique_ptr<Debouncer>> debouncers_;
};

}  // namespace kestrun
