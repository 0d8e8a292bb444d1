#pragma once
// A thread-safe signal source of values: listeners are called on the emitting thread, one value at a
// time and in order. A replaying source first hands a new listener the latest value emitted before it
// started listening (the current state), then every later one.
#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace kestrun {

template <class T>
class StateStream {
 public:
  using Listener = std::function<void(const T&)>;

  explicit StateStream(bool replaysLatest = false) : replaysLatest_(replaysLatest) {}
  StateStream(const StateStream&) = delete;
  StateStream& operator=(const StateStream&) = delete;

  // Returns the subscription's id for `cancel`.
  int listen(Listener listener) {
    // Delivery is serialised so a new listener never sees a later value before the replayed one.
    std::lock_guard delivery(deliveryMutex_);
    std::optional<T> replay;
    int id;
    {
      std::lock_guard lock(mutex_);
      id = ++nextId_;
      listeners_[id] = listener;
      if (replaysLatest_) replay = latest_;
    }
    if (replay) listener(*replay);
    return id;
  }

  void cancel(int id) {
    std::lock_guard lock(mutex_);
    listeners_.erase(id);
  }

  void add(const T& value) {
    std::lock_guard delivery(deliveryMutex_);
    std::map<int, Listener> listeners;
    {
      std::lock_guard lock(mutex_);
      if (replaysLatest_) latest_ = value;
      listeners = listeners_;
    }
    for (auto& [id, listener] : listeners) {
      bool stillListening;
      {
        std::lock_guard lock(mutex_);
        stillListening = listeners_.count(id) > 0;
      }
      if (stillListening) listener(value);
    }
  }

  size_t listenerCount() const {
    std::lock_guard lock(mutex_);
    return listeners_.size();
  }

 private:
  const bool replaysLatest_;
  std::recursive_mutex deliveryMutex_;  // a listener may emit or listen again
  mutable std::mutex mutex_;
  std::map<int, Listener> listeners_;
  std::optional<T> latest_;
  int nextId_ = 0;
};

}  // namespace kestrun
