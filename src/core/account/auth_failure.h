#pragma once
// The closed family of account failures. Each class has a fixed `userMessage`, the text screens show;
// `message` is the technical text for logs. The classes add no state, so a failure is passed by value as
// `AuthFailure` and asked for its class with `is<…>()`.
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/data/result.h"

namespace kestrun {

enum class AuthFailureKind {
  invalidCredentials,
  emailNotConfirmed,
  userDisabled,
  rateLimited,
  network,
  noSession,
  sessionExpired,
  userAlreadyExists,
  weakPassword,
  emailNotAllowed,
  signupDisabled,
  invalidEmail,
  unknown,
};

class AuthFailure {
 public:
  AuthFailureKind kind() const { return kind_; }
  const std::string& message() const { return message_; }
  // The error the failure was made from, if any.
  const std::shared_ptr<const std::exception>& cause() const { return cause_; }
  std::string_view userMessage() const;
  // The class name ("InvalidCredentialsFailure"): how a failure shows in a log line.
  std::string_view className() const;
  std::string toString() const { return std::string(className()); }

  template <class F>
  bool is() const {
    return kind_ == F::kKind;
  }
  bool operator==(const AuthFailure& o) const { return kind_ == o.kind_ && message_ == o.message_; }

 protected:
  AuthFailure(AuthFailureKind kind, std::string message, std::shared_ptr<const std::exception> cause)
      : kind_(kind), message_(std::move(message)), cause_(std::move(cause)) {}

 private:
  AuthFailureKind kind_;
  std::string message_;
  std::shared_ptr<const std::exception> cause_;
};

template <AuthFailureKind K>
class AuthFailureOf final : public AuthFailure {
 public:
  static constexpr AuthFailureKind kKind = K;
  explicit AuthFailureOf(std::string message, std::shared_ptr<const std::exception> cause = nullptr)
      : AuthFailure(K, std::move(message), std::move(cause)) {}
};

using InvalidCredentialsFailure = AuthFailureOf<AuthFailureKind::invalidCredentials>;
using EmailNotConfirmedFailure = AuthFailureOf<AuthFailureKind::emailNotConfirmed>;
using UserDisabledFailure = AuthFailureOf<AuthFailureKind::userDisabled>;
using RateLimitedFailure = AuthFailureOf<AuthFailureKind::rateLimited>;
using NetworkFailure = AuthFailureOf<AuthFailureKind::network>;
using NoSessionFailure = AuthFailureOf<AuthFailureKind::noSession>;
using SessionExpiredFailure = AuthFailureOf<AuthFailureKind::sessionExpired>;
using UserAlreadyExistsFailure = AuthFailureOf<AuthFailureKind::userAlreadyExists>;
using WeakPasswordFailure = AuthFailureOf<AuthFailureKind::weakPassword>;
using EmailNotAllowedFailure = AuthFailureOf<AuthFailureKind::emailNotAllowed>;
using SignupDisabledFailure = AuthFailureOf<AuthFailureKind::signupDisabled>;
using InvalidEmailFailure = AuthFailureOf<AuthFailureKind::invalidEmail>;
using UnknownAuthFailure = AuthFailureOf<AuthFailureKind::unknown>;

template <class T>
using AuthResult = Result<T, AuthFailure>;

// A call the hosted account service refused, or could not be reached for (then without a status).
class AuthException : public std::runtime_error {
 public:
  AuthException(std::string message, std::optional<std::string> statusCode = std::nullopt,
                std::optional<std::string> code = std::nullopt)
      : std::runtime_error(message), message_(std::move(message)), statusCode_(std::move(statusCode)),
        code_(std::move(code)) {}
  const std::string& message() const { return message_; }
  const std::optional<std::string>& statusCode() const { return statusCode_; }  // "400", or none
  const std::optional<std::string>& code() const { return code_; }              // "invalid_credentials", or none

 private:
  std::string message_;
  std::optional<std::string> statusCode_;
  std::optional<std::string> code_;
};

// Classifies a refusal: known error codes first, then no status (unreachable), then the message's words.
AuthFailure mapAuthException(const AuthException& exception);

}  // namespace kestrun
