#pragma once
// The values that cross the account backend's interface. The repository makes them fresh on every call
// from the hosted client's own objects; they never carry the refresh token.
#include <optional>
#include <string>

#include "core/common/enum_names.h"

namespace kestrun {

struct AuthUser {
  std::string id;                    // the hosted service's user id
  std::optional<std::string> email;  // may be absent
  bool operator==(const AuthUser&) const = default;
};

// The session's expiry is asked of the repository (`isSessionExpired`), not carried here.
struct AuthSession {
  std::string accessToken;  // the bearer token for Kestrun Cloud
  std::optional<AuthUser> user;
  bool operator==(const AuthSession&) const = default;
};

// A successful sign-in or sign-up. A sign-up that still awaits e-mail confirmation has no session.
struct AuthResponse {
  std::optional<AuthSession> session;
  std::optional<AuthUser> user;
  bool operator==(const AuthResponse&) const = default;
};

// Kinds of account events. `accountDeletionPending` is produced by no repository here; the account state
// handles it for any that does. `other` is every hosted-client event the app does not distinguish.
enum class AuthChangeEvent { initialSession, signedIn, signedOut, tokenRefreshed, accountDeletionPending, other };
KESTRUN_ENUM_NAMES(AuthChangeEvent, "initialSession", "signedIn", "signedOut", "tokenRefreshed",
                   "accountDeletionPending", "other");

// One account event; no session after a sign-out or when the service delivered none.
struct AuthStateChange {
  AuthChangeEvent event = AuthChangeEvent::other;
  std::optional<AuthSession> session;
  bool operator==(const AuthStateChange&) const = default;
};

}  // namespace kestrun
