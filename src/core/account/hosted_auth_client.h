#pragma once
// Our client of the hosted account service: e-mail and password sign-in with PKCE (S256), sign-up, the
// refresh grant, sign-out, the current session and a replaying auth-state stream.
//
// It has its own network access (never the Kestrun Cloud client and its request log) and logs neither
// passwords nor tokens. The session is kept in the keychain only; without a keychain backend it lasts
// for this run. Thread-safe; the network calls block their caller (run them on a worker), and concurrent
// refreshes share one request, since the service hands out a new refresh token with each.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/account/auth_failure.h"
#include "core/account/state_stream.h"
#include "core/kernel/json.h"

namespace kestrun {

class SecretStore;
struct KestrunConfig;

// Where the service's endpoints are and how its answers read. Requests send JSON bodies, and the header
// "apikey" with the service's public key when one is configured.
//   POST <authorizePath>                     {"email", "password", "code_challenge", "code_challenge_method": "S256"}
//                                            -> {"auth_code"}
//   POST <tokenPath>?grant_type=pkce         {"auth_code", "code_verifier"} -> session
//   POST <tokenPath>?grant_type=refresh_token {"refresh_token"}             -> session
//   POST <signUpPath>                        {"email", "password"} -> session, or the user while the
//                                            address awaits confirmation ({"user": {…}} or the user itself)
//   POST <signOutPath>                       Authorization: Bearer <access token> -> any 2xx
//   session: {"access_token", "refresh_token", "expires_in" (s) or "expires_at" (s since the epoch),
//             "user": {"id", "email"}}
//   refusal: a 4xx/5xx status whose JSON body carries <errorCodeField> and <errorMessageField>.
struct HostedAuthSettings {
  std::string serviceUrl{};
  std::string apiKey{};  // never logged
  std::string authorizePath = "/auth/v1/authorize";
  std::string tokenPath = "/auth/v1/token";
  std::string signUpPath = "/auth/v1/signup";
  std::string signOutPath = "/auth/v1/logout";
  std::string errorCodeField = "code";
  std::string errorMessageField = "message";
  std::chrono::milliseconds requestTimeout{30'000};
  // A session counts as expired this long before its end, so a request never leaves with a dying token.
  std::chrono::seconds expiryMargin{10};
  std::string keychainService = "kestrun_account";
  std::string keychainKey{};  // empty: the namespaced "hosted_auth_session"

  static HostedAuthSettings fromConfig(const KestrunConfig& config);
};

struct HostedUser {
  std::string id;
  std::optional<std::string> email;
};

struct HostedSession {
  std::string accessToken;
  std::string refreshToken;
  int64_t expiresAt = 0;  // seconds since the epoch
  std::optional<HostedUser> user;
};

// The client's own event kinds; the repository maps them to the app's.
enum class HostedAuthEvent {
  initialSession,
  passwordRecovery,
  signedIn,
  signedOut,
  tokenRefreshed,
  userUpdated,
  userDeleted,
  mfaChallengeVerified,
};

struct HostedAuthState {
  HostedAuthEvent event;
  std::optional<HostedSession> session;
};

class HostedAuthClient {
 public:
  struct Response {
    std::optional<HostedSession> session;
    std::optional<HostedUser> user;
  };

  // Throws ArgumentError when the service address is not an http(s) address. `secrets` defaults to the
  // process-wide store.
  explicit HostedAuthClient(HostedAuthSettings settings, std::shared_ptr<SecretStore> secrets = nullptr);
  ~HostedAuthClient();

  // Reads the kept session and emits `initialSession` with it (or none). A malformed entry is ignored
  // and left as it is.
  void restoreSession();

  // The calls below throw AuthException on a refusal or when the service cannot be reached.
  Response signInWithPassword(const std::string& email, const std::string& password);
  Response signUp(const std::string& email, const std::string& password);
  // A refused refresh ends the session (and tells the stream); an unreachable service keeps it.
  void refreshSession();
  // Ends the session on this device at once, then tells the service; a failure there is thrown after.
  void signOut();

  std::optional<HostedSession> currentSession() const;
  std::optional<HostedUser> currentUser() const;
  // The session's own expiry test; true without a session.
  bool isExpired(const HostedSession& session) const;

  // Replays the latest state to a new listener.
  StateStream<HostedAuthState>& onAuthStateChange() { return states_; }

 private:
  struct Answer;
  Answer post(const std::string& path, const std::string& grantType, const Json& body,
              const std::string* bearer = nullptr) const;
  HostedSession sessionFrom(const Json& body) const;
  void setSession(std::optional<HostedSession> session, HostedAuthEvent event);
  void keep(const std::optional<HostedSession>& session, const std::string& replacedRefreshToken);
  std::optional<HostedSession> readKept() const;
  void refreshOnce();
  std::string keychainKey() const;

  HostedAuthSettings settings_;
  std::shared_ptr<SecretStore> secrets_;
  mutable std::mutex mutex_;
  std::optional<HostedSession> session_;
  std::mutex keychainMutex_;  // one keychain write at a time, in the order of the session changes
  std::mutex refreshMutex_;   // one refresh at a time; a waiter reuses the result
  std::atomic<uint64_t> refreshGeneration_{0};
  std::exception_ptr lastRefreshError_;
  StateStream<HostedAuthState> states_{true};
};

}  // namespace kestrun
