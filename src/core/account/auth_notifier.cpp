#include "core/account/auth_notifier.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "core/account/auth_repository.h"
#include "core/kernel/errors.h"

namespace kestrun {
namespace {

// The repository answers through a callback, possibly on a later turn of this thread's event loop.
Result<Unit> refreshAndWait(AuthRepository& repository) {
  std::optional<Result<Unit>> answer;
  QEventLoop loop;
  repository.refreshSession([&](const Result<Unit>& result) {
    answer = result;
    loop.quit();
  });
  if (!answer) loop.exec();
  return *answer;
}

StartupNotice noticeFor(const Failure& failure) {
  if (failure.message.find("deletion") != std::string::npos || failure.message.find("Deletion") != std::string::npos)
    return {"Account deletion pending", "Your account deletion is still in progress.", false};
  return {"Session expired", "Couldn't restore your session. Please sign in again to continue.", true};
}

}  // namespace

AuthNotifier::AuthNotifier(std::shared_ptr<AuthRepository> repository, QObject* parent)
    : QObject(parent), repository_(std::move(repository)) {
  if (!repository_) throw ArgumentError("An account repository is required");
}

AuthNotifier::~AuthNotifier() { dispose(); }

void AuthNotifier::initialize() {
  if (repository_->getCurrentToken()) {
    if (repository_->isSessionExpired()) {
      const auto refreshed = refreshAndWait(*repository_);
      if (!refreshed.isSuccess()) {
        std::lock_guard lock(mutex_);
        notice_ = noticeFor(refreshed.failure());
      }
    }
    bool noticeLeft;
    {
      std::lock_guard lock(mutex_);
      noticeLeft = notice_.has_value();
    }
    if (!noticeLeft) reloadUser();
  }
  {
    std::lock_guard lock(mutex_);
    if (!subscription_) {
      subscription_ = repository_->addStateListener([this](AuthStateChange change) {
        if (change == AuthStateChange::signedOut) {
          {
            std::lock_guard inner(mutex_);
            user_.reset();
          }
          notify();
        } else {
          reloadUser();
        }
      });
    }
    initialized_ = true;
  }
  notify();
}

bool AuthNotifier::isInitialized() const {
  std::lock_guard lock(mutex_);
  return initialized_;
}

std::optional<StartupNotice> AuthNotifier::startupNotice() const {
  std::lock_guard lock(mutex_);
  return notice_;
}

void AuthNotifier::clearStartupNotice() {
  {
    std::lock_guard lock(mutex_);
    if (!notice_) return;
    notice_.reset();
  }
  notify();
}

void AuthNotifier::dispose() {
  std::optional<int> subscription;
  {
    std::lock_guard lock(mutex_);
    subscription.swap(subscription_);
    listeners_.clear();
  }
  if (subscription) repository_->removeStateListener(*subscription);
}

std::optional<KestrunUserInfo> AuthNotifier::currentUser() const {
  std::lock_guard lock(mutex_);
  return user_;
}

int AuthNotifier::addListener(std::function<void()> listener) {
  std::lock_guard lock(mutex_);
  listeners_[++nextListener_] = std::move(listener);
  return nextListener_;
}

void AuthNotifier::removeListener(int id) {
  std::lock_guard lock(mutex_);
  listeners_.erase(id);
}

void AuthNotifier::deleteSelf() {
  if (!currentUser()) throw StateError("No user logged in");
  throw StateError("Account deletion needs the hosted account service");
}

void AuthNotifier::reloadUser() {
  auto user = repository_->loadCurrentUser();
  {
    std::lock_guard lock(mutex_);
    user_ = std::move(user);
  }
  notify();
}

void AuthNotifier::notify() {
  std::map<int, std::function<void()>> listeners;
  {
    std::lock_guard lock(mutex_);
    listeners = listeners_;
  }
  for (auto& [id, listener] : listeners) listener();
  emit changed();
}

}  // namespace kestrun
