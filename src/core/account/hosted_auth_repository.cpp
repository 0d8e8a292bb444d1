#include "core/account/hosted_auth_repository.h"

#include "core/account/hosted_auth_client.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

std::optional<AuthUser> convert(const std::optional<HostedUser>& user) {
  if (!user) return std::nullopt;
  return AuthUser{user->id, user->email};
}

std::optional<AuthSession> convert(const std::optional<HostedSession>& session) {
  if (!session) return std::nullopt;
  return AuthSession{session->accessToken, convert(session->user)};
}

AuthChangeEvent convert(HostedAuthEvent event) {
  switch (event) {
    case HostedAuthEvent::initialSession: return AuthChangeEvent::initialSession;
    case HostedAuthEvent::signedIn: return AuthChangeEvent::signedIn;
    case HostedAuthEvent::signedOut: return AuthChangeEvent::signedOut;
    case HostedAuthEvent::tokenRefreshed: return AuthChangeEvent::tokenRefreshed;
    default: return AuthChangeEvent::other;  // password recovery, user updated or deleted, MFA, later kinds
  }
}

struct LogTexts {
  const char* refused;
  const char* unexpected;
};

// Runs one call of the client, turning what it throws into a logged failure.
template <class T, class Call>
AuthResult<T> guarded(const LogTexts& texts, Call&& call) {
  try {
    return AuthResult<T>::success(call());
  } catch (const AuthException& e) {
    getLogger().error(texts.refused, e.what());
    return AuthResult<T>::failure(mapAuthException(e));
  } catch (const std::exception& e) {
    getLogger().error(texts.unexpected, e.what());
    return AuthResult<T>::failure(
        UnknownAuthFailure(std::string("Unexpected error: ") + e.what(), std::make_shared<std::runtime_error>(e.what())));
  }
}

}  // namespace

HostedAuthRepository::HostedAuthRepository(std::shared_ptr<HostedAuthClient> client) : client_(std::move(client)) {
  if (client_)
    subscription_ = client_->onAuthStateChange().listen(
        [this](const HostedAuthState& state) { stateChanges_.add({convert(state.event), convert(state.session)}); });
}

HostedAuthRepository::~HostedAuthRepository() {
  if (client_) client_->onAuthStateChange().cancel(subscription_);
}

HostedAuthClient& HostedAuthRepository::client() {
  if (!client_) throw StateError("The hosted account client is not initialised");
  return *client_;
}

AuthResult<AuthResponse> HostedAuthRepository::signInWithEmailAndPassword(const std::string& email,
                                                                         const std::string& password) {
  auto result = guarded<HostedAuthClient::Response>({"Authentication failed", "Unexpected error during sign in"},
                                                    [&] { return client().signInWithPassword(email, password); });
  if (result.isFailure()) return AuthResult<AuthResponse>::failure(result.failure());
  const auto& answer = result.value();
  if (!answer.session) return AuthResult<AuthResponse>::failure(NoSessionFailure("No session created"));
  return AuthResult<AuthResponse>::success({convert(answer.session), convert(answer.user)});
}

AuthResult<AuthResponse> HostedAuthRepository::signUpWithEmailAndPassword(const std::string& email,
                                                                         const std::string& password) {
  return guarded<AuthResponse>({"Sign up failed", "Unexpected error during sign up"}, [&] {
    const auto answer = client().signUp(email, password);
    return AuthResponse{convert(answer.session), convert(answer.user)};
  });
}

AuthResult<Unit> HostedAuthRepository::refreshSession() {
  return guarded<Unit>({"Session refresh failed", "Unexpected error refreshing session"}, [&] {
    client().refreshSession();
    return Unit{};
  });
}

AuthResult<Unit> HostedAuthRepository::signOut() {
  return guarded<Unit>({"Sign out failed", "Unexpected error during sign out"}, [&] {
    client().signOut();
    return Unit{};
  });
}

std::optional<AuthSession> HostedAuthRepository::getCurrentSession() { return convert(client().currentSession()); }

std::optional<AuthUser> HostedAuthRepository::getCurrentUser() { return convert(client().currentUser()); }

std::optional<std::string> HostedAuthRepository::getCurrentToken() {
  const auto session = client().currentSession();
  if (!session) return std::nullopt;
  return session->accessToken;
}

bool HostedAuthRepository::isSessionExpired() {
  const auto session = client().currentSession();
  return !session || client().isExpired(*session);
}

}  // namespace kestrun
