#pragma once
// A one-shot timer that starting again replaces: the pending run is dropped and the delay counts anew.
// Debounces use it; tests replace it with a timer they fire themselves.
#include <chrono>
#include <functional>
#include <memory>

namespace kestrun {

class RestartableTimer {
 public:
  virtual ~RestartableTimer() = default;
  // May be called from any thread.
  virtual void start(std::chrono::milliseconds delay, std::function<void()> onFire) = 0;
  virtual void cancel() = 0;
};

// Runs on the application's main (UI) thread, whichever thread creates, starts or cancels it. Without a
// Qt application object it never fires.
std::unique_ptr<RestartableTimer> makeUiThreadTimer();

}  // namespace kestrun
