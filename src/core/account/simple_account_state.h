#pragma once
// A settable account state: what views read before an account exists, and the tests' stand-in.
#include <map>
#include <mutex>
#include <stdexcept>

#include "core/account/account_state.h"

namespace kestrun {

class SimpleAccountState final : public AccountState {
 public:
  std::optional<AuthUser> currentUser() const override {
    std::lock_guard lock(mutex_);
    if (!info_) return std::nullopt;
    return AuthUser{info_->user.id, info_->user.email};
  }
  std::optional<KestrunUserInfo> userInfo() const override {
    std::lock_guard lock(mutex_);
    return info_;
  }
  // Signs the record's user in, or everybody out.
  void setUser(std::optional<KestrunUserInfo> info) {
    std::map<int, std::function<void()>> listeners;
    {
      std::lock_guard lock(mutex_);
      info_ = std::move(info);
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
  std::optional<KestrunUserInfo> info_;
  std::map<int, std::function<void()>> listeners_;
  int nextId_ = 0;
};

}  // namespace kestrun
