#pragma once
// The account backend as the rest of the app sees it.
//
// The operations that reach the hosted service block until it answers and never throw: every outcome
// comes back as an `AuthResult`. Call them on a worker, never on the UI thread. `refreshSession(Done)`
// and `signOut(Done)` are their asynchronous forms for callers on an event loop (the HTTP client's
// interceptor); the answer arrives on the calling thread when it runs an event loop, else on a worker.
// The queries answer at once from what the backend holds.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/account/auth_failure.h"
#include "core/account/auth_types.h"
#include "core/account/state_stream.h"
#include "core/data/result.h"

namespace kestrun {

using AuthStateStream = StateStream<AuthStateChange>;

class AuthRepository : public std::enable_shared_from_this<AuthRepository> {
 public:
  using Done = std::function<void(const Result<Unit>&)>;
  virtual ~AuthRepository() = default;

  // One event per sign-in, sign-out, refresh… for as long as the process lives. Listeners are called on
  // the thread that caused the event.
  virtual AuthStateStream& authStateChanges() { return stateChanges_; }

  virtual AuthResult<AuthResponse> signInWithEmailAndPassword(const std::string& email, const std::string& password);
  virtual AuthResult<AuthResponse> signUpWithEmailAndPassword(const std::string& email, const std::string& password);
  virtual AuthResult<Unit> signOut();
  virtual AuthResult<Unit> refreshSession();
  virtual void signOut(Done done);
  virtual void refreshSession(Done done);

  // The current session, or none when signed out.
  virtual std::optional<AuthSession> getCurrentSession();
  virtual std::optional<AuthUser> getCurrentUser();
  // The current session's access token, or none when nobody is signed in.
  virtual std::optional<std::string> getCurrentToken() = 0;
  // True when the current session has run out or there is none.
  virtual bool isSessionExpired() { return false; }

 protected:
  void publish(const AuthStateChange& change) { authStateChanges().add(change); }
  void publish(AuthChangeEvent event) { publish(AuthStateChange{event, std::nullopt}); }

 private:
  AuthStateStream stateChanges_;
};

// Local-only account backend for builds that must not reach the network: nobody can sign in; signing out
// tells its (non-replaying) stream.
class DemoAuthRepository final : public AuthRepository {
 public:
  using AuthRepository::refreshSession;
  using AuthRepository::signOut;

  AuthResult<AuthResponse> signInWithEmailAndPassword(const std::string& email, const std::string& password) override;
  AuthResult<AuthResponse> signUpWithEmailAndPassword(const std::string& email, const std::string& password) override;
  AuthResult<Unit> signOut() override;
  AuthResult<Unit> refreshSession() override;
  // Nothing to wait for: these answer before they return.
  void signOut(Done done) override;
  void refreshSession(Done done) override;

  std::optional<AuthSession> getCurrentSession() override { return std::nullopt; }
  std::optional<AuthUser> getCurrentUser() override { return std::nullopt; }
  std::optional<std::string> getCurrentToken() override { return std::nullopt; }
  bool isSessionExpired() override { return true; }
};

// The landed form of a result for the asynchronous callbacks: the failure's user text.
Result<Unit> toPlainResult(const AuthResult<Unit>& result);

}  // namespace kestrun
