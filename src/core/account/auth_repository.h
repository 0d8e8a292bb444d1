#pragma once
// The account backend as the rest of the app sees it. Asynchronous calls answer on the caller's thread
// through the callback; none of them throws.
#include <functional>
#include <optional>
#include <string>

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
};

// Local-only account backend: no hosted account, refreshing always fails, signing out publishes the change.
class DemoAuthRepository final : public AuthRepository {
 public:
  explicit DemoAuthRepository(std::function<void(AuthStateChange)> onStateChange = {})
      : onStateChange_(std::move(onStateChange)) {}
  std::optional<std::string> getCurrentToken() override { return std::nullopt; }
  void refreshSession(Done done) override {
    done(Result<Unit>::failure({"Authentication is disabled in demo mode"}));
  }
  void signOut(Done done) override {
    if (onStateChange_) onStateChange_(AuthStateChange::signedOut);
    done(Result<Unit>::success({}));
  }

 private:
  std::function<void(AuthStateChange)> onStateChange_;
};

}  // namespace kestrun
