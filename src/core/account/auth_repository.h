#pragma once
// The account backend as the rest of the app sees it. Asynchronous calls answer on the caller's thread
// through the callback; none of them throws.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "core/account/account_state.h"
#include "core/data/result.h"

namespace kestrun {

enum class AuthStateChange { signedIn, signedOut, tokenRefreshed };

class AuthRepository {
 public:
  using Done = std::function<void(const Result<Unit>&)>;
  virtual ~AuthRepository() = default;
  // The current session's access token, or none when nobody is signed in.
  virtual std::optional<std::string> getCurrentToken() = 0;
  virtual void refreshSession(Done done) = 0;
  virtual void signOut(Done done) = 0;

  // Whether the stored session has run out and must be refreshed before use.
  virtual bool isSessionExpired() { return false; }
  // The signed-in user's record, or none.
  virtual std::optional<KestrunUserInfo> loadCurrentUser() { return std::nullopt; }
  // Sign-in, sign-out and refresh as they happen; listeners may be called on any thread.
  virtual int addStateListener(std::function<void(AuthStateChange)> listener) {
    std::lock_guard lock(listenersMutex_);
    stateListeners_[++nextListener_] = std::move(listener);
    return nextListener_;
  }
  virtual void removeStateListener(int id) {
    std::lock_guard lock(listenersMutex_);
    stateListeners_.erase(id);
  }

 protected:
  void publish(AuthStateChange change) {
    std::map<int, std::function<void(AuthStateChange)>> listeners;
    {
      std::lock_guard lock(listenersMutex_);
      listeners = stateListeners_;
    }
    for (auto& [id, listener] : listeners) listener(change);
  }

 private:
  std::mutex listenersMutex_;
  std::map<int, std::function<void(AuthStateChange)>> stateListeners_;
  int nextListener_ = 0;
};

// Local-only account backend: no hosted account, refreshing always fails, signing out publishes the change.
class DemoAuthRepository final : public AuthRepository {
 public:
  std::optional<std::string> getCurrentToken() override { return std::nullopt; }
  void refreshSession(Done done) override {
    done(Result<Unit>::failure({"Authentication is disabled in demo mode"}));
  }
  void signOut(Done done) override {
    publish(AuthStateChange::signedOut);
    done(Result<Unit>::success({}));
  }
};

}  // namespace kestrun
