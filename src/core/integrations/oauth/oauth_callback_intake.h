#pragma once
// Buffers the OAuth callbacks of the deep-link handler per service and hands them to the flow that waits,
// oldest first, with a 300-second limit and a way to cancel.
//
// A service's callbacks are kept only while a connection flow of that service runs (beginFlow to endFlow):
// a link that arrives with no flow running is dropped, and a flow's leftovers are dropped when it ends.
// Otherwise any web page or local program could plant a code that the user's next connect would hand to
// Kestrun Cloud.
//
// Used on the UI thread only.
#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/integrations/oauth/oauth_callback.h"

namespace kestrun {

class DeepLinkHandler;
class RestartableTimer;

// A one-shot signal of the caller: firing it ends the wait it was given to.
class OAuthCancelSignal {
 public:
  void fire();
  bool hasFired() const { return fired_; }
  // Runs at once when the signal has fired already. Answers an id for removeListener.
  int onFire(std::function<void()> listener);
  void removeListener(int id);

 private:
  bool fired_ = false;
  std::map<int, std::function<void()>> listeners_;
  int nextId_ = 1;
};

// A wait that was cancelled.
struct OAuthIntakeCancelledException : std::runtime_error {
  OAuthIntakeCancelledException() : std::runtime_error("OAuthIntakeCancelledException") {}
};

// A wait that saw no callback in time.
struct OAuthIntakeTimeoutException : std::runtime_error {
  OAuthIntakeTimeoutException() : std::runtime_error("Timed out waiting for OAuth callback") {}
};

class OAuthCallbackIntake {
 public:
  using TimerFactory = std::function<std::unique_ptr<RestartableTimer>()>;
  // Either the callback or the error (OAuthIntakeTimeoutException, OAuthIntakeCancelledException, StateError).
  using WaitDone = std::function<void(std::optional<OAuthCallback>, std::exception_ptr)>;

  static constexpr std::chrono::seconds kCallbackWait{300};

  // `timers` defaults to UI-thread timers.
  explicit OAuthCallbackIntake(std::shared_ptr<DeepLinkHandler> handler, TimerFactory timers = {});
  ~OAuthCallbackIntake();
  OAuthCallbackIntake(const OAuthCallbackIntake&) = delete;
  OAuthCallbackIntake& operator=(const OAuthCallbackIntake&) = delete;

  // Subscribes to the handler's callbacks, once.
  void initialize();
  bool isInitialized() const { return subscription_ != 0; }

  // A connection flow of `service` starts: its callbacks are kept from now on.
  void beginFlow(const std::string& service);
  // That flow ended: once no flow of the service runs, its leftover callbacks are dropped.
  void endFlow(const std::string& service);
  bool isFlowRunning(const std::string& service) const;

  // Answers the oldest buffered callback of the service at once, else the first of: a callback of the
  // service arriving, the cancel signal firing, 300 seconds passing. `done` runs once.
  void waitForServiceCallback(std::shared_ptr<OAuthCancelSignal> cancel, const std::string& service, WaitDone done);

  // The oldest buffered callback of the service; the service leaves the map when its queue empties.
  std::optional<OAuthCallback> popFirst(const std::string& service);
  size_t pendingCount(const std::string& service) const;
  bool hasPendingQueue(const std::string& service) const { return pending_.count(service) > 0; }

 private:
  struct Waiter;
  void buffer(const OAuthCallback& callback);
  void signal(const std::string& service);
  void finish(const std::shared_ptr<Waiter>& waiter, std::optional<OAuthCallback> callback, std::exception_ptr error);

  std::shared_ptr<DeepLinkHandler> handler_;
  TimerFactory timers_;
  int subscription_ = 0;
  std::map<std::string, std::deque<OAuthCallback>> pending_;
  std::map<std::string, int> runningFlows_;
  std::vector<std::shared_ptr<Waiter>> waiters_;
};

}  // namespace kestrun
