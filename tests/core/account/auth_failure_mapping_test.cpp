#include <gtest/gtest.h>

#include "core/account/auth_failure.h"

namespace kestrun {
namespace {

TEST(AuthFailureMapping, CodesFirstThenMissingStatusThenMessageWords) {
  struct Case {
    const char* name;
    std::optional<std::string> code;
    std::optional<std::string> status;
    std::string message;
    AuthFailureKind expected;
  };
  const Case cases[] = {
      {"same password is a weak one", "same_password", "422", "New password should differ", AuthFailureKind::weakPassword},
      {"code beats the message", "invalid_credentials", "400", "timeout while checking", AuthFailureKind::invalidCredentials},
      {"second code of a row", "over_email_send_rate_limit", "429", "", AuthFailureKind::rateLimited},
      {"session code", "session_not_found", "403", "", AuthFailureKind::sessionExpired},
      {"timeout code", "request_timeout", "504", "", AuthFailureKind::network},
      {"banned", "user_banned", "400", "", AuthFailureKind::userDisabled},
      {"provider", "email_provider_disabled", "400", "", AuthFailureKind::emailNotAllowed},
      {"no code and no status", std::nullopt, std::nullopt, "Invalid login credentials", AuthFailureKind::network},
      {"credentials in any case", std::nullopt, "400", "INVALID login Credentials", AuthFailureKind::invalidCredentials},
      {"invalid e-mail", std::nullopt, "400", "Email address \"x@\" is invalid", AuthFailureKind::invalidEmail},
      {"socket", std::nullopt, "500", "socket closed", AuthFailureKind::network},
      {"fetch", std::nullopt, "502", "Failed to fetch", AuthFailureKind::network},
      {"unknown code falls to the words", "mystery_code", "400", "something odd", AuthFailureKind::unknown},
      {"no words match", std::nullopt, "400", "Nope", AuthFailureKind::unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AuthException e(c.message, c.status, c.code);
    const AuthFailure failure = mapAuthException(e);
    EXPECT_EQ(failure.kind(), c.expected);
    EXPECT_EQ(failure.message(), c.message);
    ASSERT_NE(dynamic_cast<const AuthException*>(failure.cause().get()), nullptr);
  }
}

TEST(AuthFailureMapping, EachClassHasItsFixedUserText) {
  struct Case {
    AuthFailure failure;
    const char* className;
    const char* userMessage;
  };
  const Case cases[] = {
      {InvalidCredentialsFailure("m"), "InvalidCredentialsFailure", "Invalid email or password"},
      {EmailNotConfirmedFailure("m"), "EmailNotConfirmedFailure", "Please verify your email address first"},
      {UserDisabledFailure("m"), "UserDisabledFailure", "This account has been disabled. Please contact support."},
      {RateLimitedFailure("m"), "RateLimitedFailure", "Too many login attempts. Please try again later."},
      {NetworkFailure("m"), "NetworkFailure", "Couldn't reach the server. Please try again."},
      {NoSessionFailure("m"), "NoSessionFailure", "Sign-in could not be completed. Please try again."},
      {SessionExpiredFailure("m"), "SessionExpiredFailure", "Your session has expired. Please sign in again."},
      {UserAlreadyExistsFailure("m"), "UserAlreadyExistsFailure", "An account with this email already exists."},
      {WeakPasswordFailure("m"), "WeakPasswordFailure", "Password is too weak. Please use a stronger password."},
      {EmailNotAllowedFailure("m"), "EmailNotAllowedFailure", "This email is not allowed. Please use a different email."},
      {SignupDisabledFailure("m"), "SignupDisabledFailure", "Registration is currently disabled."},
      {InvalidEmailFailure("m"), "InvalidEmailFailure", "Please enter a valid email address."},
      {UnknownAuthFailure("m"), "UnknownAuthFailure", "Something went wrong. Please try again."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.failure.toString(), c.className);
    EXPECT_EQ(c.failure.userMessage(), c.userMessage) << c.className;
  }
  EXPECT_TRUE(NoSessionFailure("No session created").is<NoSessionFailure>());
  EXPECT_FALSE(NoSessionFailure("No session created").is<UnknownAuthFailure>());
}

}  // namespace
}  // namespace kestrun
