#include "core/integrations/oauth/oauth_callback_intake.h"

#include <algorithm>

#include "core/integrations/oauth/deep_link_handler.h"
#include "core/kernel/errors.h"
#include "core/kernel/restartable_timer.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {

void OAuthCancelSignal::fire() {
  if (fired_) return;
  fired_ = true;
  auto listeners = std::move(listeners_);
  listeners_.clear();
  for (auto& [id, listener] : listeners) listener();
}

int OAuthCancelSignal::onFire(std::function<void()> listener) {
  if (fired_) {
    listener();
    return 0;
  }
  const int id = nextId_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void OAuthCancelSignal::removeListener(int id) { listeners_.erase(id); }

struct OAuthCallbackIntake::Waiter {
  std::string service;
  WaitDone done;
  std::unique_ptr<RestartableTimer> timer;
  std::shared_ptr<OAuthCancelSignal> cancel;
  int cancelListener = 0;
};

OAuthCallbackIntake::OAuthCallbackIntake(std::shared_ptr<DeepLinkHandler> handler, TimerFactory timers)
    : handler_(std::move(handler)), timers_(timers ? std::move(timers) : TimerFactory(&makeUiThreadTimer)) {}

OAuthCallbackIntake::~OAuthCallbackIntake() {
  if (subscription_ && handler_) handler_->unsubscribe(subscription_);
  for (auto& waiter : waiters_) {
    if (waiter->timer) waiter->timer->cancel();
    if (waiter->cancel) waiter->cancel->removeListener(waiter->cancelListener);
  }
}

void OAuthCallbackIntake::initialize() {
  if (subscription_ || !handler_) return;
  // The destructor unsubscribes, so the intake is alive whenever the listener runs.
  subscription_ = handler_->subscribe([this](const OAuthCallback& callback) { buffer(callback); });
}

void OAuthCallbackIntake::beginFlow(const std::string& service) { ++runningFlows_[service]; }

void OAuthCallbackIntake::endFlow(const std::string& service) {
  auto it = runningFlows_.find(service);
  if (it == runningFlows_.end()) return;
  if (--it->second > 0) return;
  runningFlows_.erase(it);
  if (auto queue = pending_.find(service); queue != pending_.end()) {
    getLogger().info("[OAuthCallbackIntake] Dropped " + std::to_string(queue->second.size()) +
                     " leftover callback(s) service=" + service);
    pending_.erase(queue);
  }
}

bool OAuthCallbackIntake::isFlowRunning(const std::string& service) const { return runningFlows_.count(service) > 0; }

void OAuthCallbackIntake::buffer(const OAuthCallback& callback) {
  if (!isFlowRunning(callback.service)) {
    getLogger().warning("[OAuthCallbackIntake] Dropped callback with no connection flow running service=" +
                        callback.service);
    return;
  }
  pending_[callback.service].push_back(callback);
  getLogger().info("[OAuthCallbackIntake] Buffered callback service=" + callback.service +
                   " code=" + (callback.code ? "true" : "false") + " state=" + (callback.state ? "true" : "false"));
  signal(callback.service);
}

void OAuthCallbackIntake::signal(const std::string& service) {
  std::vector<std::shared_ptr<Waiter>> listening;
  for (const auto& waiter : waiters_)
    if (waiter->service == service) listening.push_back(waiter);
  for (const auto& waiter : listening) {
    if (std::find(waiters_.begin(), waiters_.end(), waiter) == waiters_.end()) continue;  // ended meanwhile
    if (auto callback = popFirst(service)) {
      finish(waiter, std::move(callback), nullptr);
    } else {
      finish(waiter, std::nullopt,
             std::make_exception_ptr(
                 StateError("OAuth callback signal received but queue was empty for service=" + service)));
    }
  }
}

void OAuthCallbackIntake::waitForServiceCallback(std::shared_ptr<OAuthCancelSignal> cancel, const std::string& service,
                                                 WaitDone done) {
  if (auto callback = popFirst(service)) {
    done(std::move(callback), nullptr);
    return;
  }
  auto waiter = std::make_shared<Waiter>();
  waiter->service = service;
  waiter->done = std::move(done);
  waiter->cancel = cancel;
  waiters_.push_back(waiter);
  std::weak_ptr<Waiter> weakWaiter = waiter;
  waiter->timer = timers_();
  waiter->timer->start(std::chrono::duration_cast<std::chrono::milliseconds>(kCallbackWait), [this, weakWaiter] {
    if (auto w = weakWaiter.lock()) finish(w, std::nullopt, std::make_exception_ptr(OAuthIntakeTimeoutException()));
  });
  if (cancel) {
    waiter->cancelListener = cancel->onFire([this, weakWaiter] {
      if (auto w = weakWaiter.lock()) finish(w, std::nullopt, std::make_exception_ptr(OAuthIntakeCancelledException()));
    });
  }
}

void OAuthCallbackIntake::finish(const std::shared_ptr<Waiter>& waiter, std::optional<OAuthCallback> callback,
                                 std::exception_ptr error) {
  const auto it = std::find(waiters_.begin(), waiters_.end(), waiter);
  if (it == waiters_.end()) return;  // answered already
  waiters_.erase(it);
  if (waiter->timer) waiter->timer->cancel();
  if (waiter->cancel) waiter->cancel->removeListener(waiter->cancelListener);
  auto done = std::move(waiter->done);
  if (done) done(std::move(callback), error);
}

std::optional<OAuthCallback> OAuthCallbackIntake::popFirst(const std::string& service) {
  const auto it = pending_.find(service);
  if (it == pending_.end() || it->second.empty()) return std::nullopt;
  OAuthCallback first = std::move(it->second.front());
  it->second.pop_front();
  if (it->second.empty()) pending_.erase(it);
  return first;
}

size_t OAuthCallbackIntake::pendingCount(const std::string& service) const {
  const auto it = pending_.find(service);
  return it == pending_.end() ? 0 : it->second.size();
}

}  // namespace kestrun
