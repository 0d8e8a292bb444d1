#pragma once
// A settable account state: what views read before an account exists, and the tests' stand-in.
#include <map>
#include <mutex>
#include <stdexcept>

#include "core/account/account_state.h"

namespace kestrun {

class SimpleAccountState final : public AccountState {
 public:
  std::optional<KestrunUserInfo> currentUser() const override {
    std::lock_guard lock(mutex_);
    return user_;
  }
  void setUser(std::optional<KestrunUserInfo> user) {
    std::map<int, std::function<void()>> listeners;
    {
      std::lock_guard lock(mutex_);
      user_ = std::move(user);
      listeners = listeners_;
    }
    for (auto& [id, listener] : listeners) listener();
  }
  int addListener(std::function<void()> listener) override {
    std::lock_guard lock(mutex_);
    listeners_[++nextId_] = std::move(listener);
    return nextId_;
  }
  void removeListener(int id) override {
    std::lock_guard lock(mutex_);
    listeners_.erase(id);
  }
  void deleteSelf() override {
    if (!currentUser()) throw std::runtime_error("No user logged in");
    setUser(std::nullopt);
  }

 private:
  mutable std::mutex mutex_;
  std::optional<KestrunUserInfo> user_;
  std::map<int, std::function<void()>> listeners_;
  int nextId_ = 0;
};

}  // namespace kestrun
