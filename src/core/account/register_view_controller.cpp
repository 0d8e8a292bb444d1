#include "core/account/register_view_controller.h"

#include <QtConcurrent/QtConcurrentRun>
#include <variant>

#include "core/account/auth_notifier.h"
#include "core/account/kestrun_user_api.h"
#include "core/http/kestrun_http_client.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

struct RegisterOutcome {
  bool created = false;
  std::optional<std::string> errorMessage;
};

}  // namespace

RegisterViewController::RegisterViewController(QObject* parent) : QObject(parent) {}

void RegisterViewController::setEmail(const QString& text) {
  if (text == email_) return;
  email_ = text;
  setErrorMessage(std::nullopt);
  emit changed();
}

void RegisterViewController::setPassword(const QString& text) {
  if (text == password_) return;
  password_ = text;
  setErrorMessage(std::nullopt);
  emit changed();
}

void RegisterViewController::setConfirmPassword(const QString& text) {
  if (text == confirmPassword_) return;
  confirmPassword_ = text;
  setErrorMessage(std::nullopt);
  emit changed();
}

void RegisterViewController::setTermsAccepted(bool accepted) {
  if (accepted == termsAccepted_) return;
  termsAccepted_ = accepted;
  if (accepted) setErrorMessage(std::nullopt);
  emit changed();
}

void RegisterViewController::clearFields() {
  setEmail({});
  setPassword({});
  setConfirmPassword({});
}

void RegisterViewController::setErrorMessage(std::optional<QString> message) {
  if (message == errorMessage_) return;
  errorMessage_ = std::move(message);
  emit changed();
}

void RegisterViewController::setLoading(bool loading) {
  if (loading == isLoading_) return;
  isLoading_ = loading;
  emit changed();
}

std::optional<QString> RegisterViewController::localCheckFailure() const {
  if (password_ != confirmPassword_) return QStringLiteral("Passwords don't match");
  if (email_.isEmpty()) return QStringLiteral("Email is required");
  if (password_.size() < 6) return QStringLiteral("Password must be at least 6 characters");
  if (!termsAccepted_) return QStringLiteral("You must accept the Privacy Policy and Terms of Service");
  return std::nullopt;
}

bool RegisterViewController::createUserToBackend(const AuthSession& session, const std::string& email) {
  auto client = ServiceContainer::instance().tryFind<http::KestrunHttpClient>();
  if (!client) throw std::runtime_error("No Kestrun Cloud client");
  http::HttpRequest request;
  request.method = "POST";
  request.path = "/api/user";
  request.headers = {{"Authorization", "Bearer " + session.accessToken}};
  request.jsonBody = Json{{"email", email}, {"signupSource", signupSourceForCurrentPlatform()}};
  const http::Outcome outcome = client->sendAndWait(std::move(request));
  if (const auto* error = std::get_if<http::HttpError>(&outcome)) throw std::runtime_error(error->message);
  const int status = std::get<http::HttpResponse>(outcome).statusCode;
  return status == 200 || status == 201;
}

QFuture<bool> RegisterViewController::attemptRegister() {
  if (auto failure = localCheckFailure()) {
    setErrorMessage(std::move(failure));
    return QtFuture::makeReadyFuture(false);
  }
  setErrorMessage(std::nullopt);
  setLoading(true);
  const std::string email = email_.toStdString();
  const std::string password = password_.toStdString();
  auto work = QtConcurrent::run([email, password]() -> RegisterOutcome {
    try {
      auto auth = ServiceContainer::instance().tryFind<AuthNotifier>();
      if (!auth) throw std::logic_error("Auth not available");
      const auto result = auth->signUpWithEmailAndPassword(email, password);
      if (result.isFailure()) {
        const AuthFailure& failure = result.failure();
        getLogger().error("Failed to register: " + failure.message(),
                          failure.cause() ? std::string(failure.cause()->what()) : std::string());
        return {false, std::string(failure.userMessage())};
      }
      const AuthResponse& response = result.value();
      bool outcome = true;
      std::optional<std::string> message;
      if (response.session) {
        outcome = createUserToBackend(*response.session, email);
        if (!outcome) message = "Failed to finish account setup. Please try signing in again.";
      }
      return {response.user.has_value() && outcome, message};
    } catch (const std::exception& e) {
      getLogger().error("Failed to register", e.what());
      return {false, "Something went wrong. Please try again."};
    }
  });
  return work.then(this, [this](const RegisterOutcome& outcome) {
    if (outcome.errorMessage) setErrorMessage(QString::fromStdString(*outcome.errorMessage));
    setLoading(false);
    return outcome.created;
  });
}

}  // namespace kestrun
