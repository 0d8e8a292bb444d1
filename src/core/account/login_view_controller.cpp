#include "core/account/login_view_controller.h"

#include <QtConcurrent/QtConcurrentRun>

#include "core/account/auth_notifier.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

// What a sign-in attempt came to, computed on the worker.
struct LoginOutcome {
  bool signedIn = false;
  std::optional<std::string> errorMessage;
};

constexpr const char* kLoginSomethingWentWrong = "Something went wrong. Please try again.";

}  // namespace

LoginViewController::LoginViewController(QObject* parent) : QObject(parent) {}

void LoginViewController::setEmail(const QString& text) {
  if (text == email_) return;
  email_ = text;
  setErrorMessage(std::nullopt);
  emit changed();
}

void LoginViewController::setPassword(const QString& text) {
  if (text == password_) return;
  password_ = text;
  setErrorMessage(std::nullopt);
  emit changed();
}

void LoginViewController::clearFields() {
  setEmail({});
  setPassword({});
}

void LoginViewController::setShowPassword(bool show) {
  if (show == showPassword_) return;
  showPassword_ = show;
  emit changed();
}

void LoginViewController::setShowRegister(bool show) {
  if (show == showRegister_) return;
  showRegister_ = show;
  emit changed();
}

void LoginViewController::setLoading(bool loading) {
  if (loading == isLoading_) return;
  isLoading_ = loading;
  emit changed();
}

void LoginViewController::setErrorMessage(std::optional<QString> message) {
  if (message == errorMessage_) return;
  errorMessage_ = std::move(message);
  emit changed();
}

QFuture<bool> LoginViewController::attemptEmailLogin() {
  setErrorMessage(std::nullopt);
  setLoading(true);
  auto auth = authNotifier_;
  const std::string email = email_.toStdString();
  const std::string password = password_.toStdString();
  auto work = QtConcurrent::run([auth, email, password]() -> LoginOutcome {
    try {
      if (!auth) throw std::logic_error("Auth not available");
      // No earlier account stays signed in, whatever the new attempt gives.
      auth->signOut();
      const auto result = auth->signInWithEmailAndPassword(email, password);
      if (result.isSuccess()) {
        const auto& user = result.value().user;
        // Never the password or the session: the user's id and e-mail only.
        getLogger().debug("Login successful, credential: " +
                          (user ? user->id + " " + user->email.value_or("") : std::string("no user")));
        return {user.has_value(), std::nullopt};
      }
      const AuthFailure& failure = result.failure();
      getLogger().error("Failed to login: " + failure.message(),
                        failure.cause() ? std::string(failure.cause()->what()) : std::string());
      return {false, std::string(failure.userMessage())};
    } catch (const std::exception& e) {
      getLogger().error("Failed to login", e.what());
      return {false, kLoginSomethingWentWrong};
    }
  });
  return work.then(this, [this](const LoginOutcome& outcome) {
    if (outcome.errorMessage) setErrorMessage(QString::fromStdString(*outcome.errorMessage));
    // A success stays busy: the caller closes the view or resets it.
    if (!outcome.signedIn) setLoading(false);
    return outcome.signedIn;
  });
}

}  // namespace kestrun
