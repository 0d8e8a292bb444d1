#include "core/account/auth_failure.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/common/text.h"

namespace kestrun {
namespace {

struct FailureText {
  std::string_view className;
  std::string_view userMessage;
};

// In the order of AuthFailureKind.
constexpr std::array<FailureText, 13> kFailureTexts{{
    {"InvalidCredentialsFailure", "Invalid email or password"},
    {"EmailNotConfirmedFailure", "Please verify your email address first"},
    {"UserDisabledFailure", "This account has been disabled. Please contact support."},
    {"RateLimitedFailure", "Too many login attempts. Please try again later."},
    {"NetworkFailure", "Couldn't reach the server. Please try again."},
    {"NoSessionFailure", "Sign-in could not be completed. Please try again."},
    {"SessionExpiredFailure", "Your session has expired. Please sign in again."},
    {"UserAlreadyExistsFailure", "An account with this email already exists."},
    {"WeakPasswordFailure", "Password is too weak. Please use a stronger password."},
    {"EmailNotAllowedFailure", "This email is not allowed. Please use a different email."},
    {"SignupDisabledFailure", "Registration is currently disabled."},
    {"InvalidEmailFailure", "Please enter a valid email address."},
    {"UnknownAuthFailure", "Something went wrong. Please try again."},
}};

// The service's error codes, tested in this order.
constexpr std::pair<std::string_view, AuthFailureKind> kCodes[] = {
    {"invalid_credentials", AuthFailureKind::invalidCredentials},
    {"email_not_confirmed", AuthFailureKind::emailNotConfirmed},
    {"user_banned", AuthFailureKind::userDisabled},
    {"over_request_rate_limit", AuthFailureKind::rateLimited},
    {"over_email_send_rate_limit", AuthFailureKind::rateLimited},
    {"email_exists", AuthFailureKind::userAlreadyExists},
    {"user_already_exists", AuthFailureKind::userAlreadyExists},
    {"weak_password", AuthFailureKind::weakPassword},
    {"same_password", AuthFailureKind::weakPassword},
    {"signup_disabled", AuthFailureKind::signupDisabled},
    {"email_provider_disabled", AuthFailureKind::emailNotAllowed},
    {"provider_disabled", AuthFailureKind::emailNotAllowed},
    {"session_expired", AuthFailureKind::sessionExpired},
    {"session_not_found", AuthFailureKind::sessionExpired},
    {"session_missing", AuthFailureKind::sessionExpired},
    {"request_timeout", AuthFailureKind::network},
};

class MappedFailure final : public AuthFailure {
 public:
  MappedFailure(AuthFailureKind kind, std::string message, std::shared_ptr<const std::exception> cause)
      : AuthFailure(kind, std::move(message), std::move(cause)) {}
};

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

AuthFailureKind classify(const AuthException& e) {
  if (e.code()) {
    for (const auto& [code, kind] : kCodes)
      if (*e.code() == code) return kind;
  }
  if (!e.statusCode()) return AuthFailureKind::network;
  const std::string text = asciiLower(e.message());
  if (contains(text, "invalid") && contains(text, "credential")) return AuthFailureKind::invalidCredentials;
  if (contains(text, "email") && contains(text, "invalid")) return AuthFailureKind::invalidEmail;
  for (std::string_view word : {"network", "connection", "timeout", "socket", "fetch"})
    if (contains(text, word)) return AuthFailureKind::network;
  return AuthFailureKind::unknown;
}

}  // namespace

std::string_view AuthFailure::userMessage() const { return kFailureTexts.at(static_cast<size_t>(kind_)).userMessage; }
std::string_view AuthFailure::className() const { return kFailureTexts.at(static_cast<size_t>(kind_)).className; }

AuthFailure mapAuthException(const AuthException& exception) {
  return MappedFailure(classify(exception), exception.message(), std::make_shared<AuthException>(exception));
}

}  // namespace kestrun
