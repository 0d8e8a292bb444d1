#pragma once
// State of the sign-in view: the two fields, the eye, the busy state, the message under the fields and
// whether the registration form is shown. Lives on the UI thread; the sign-in itself runs on a worker.
#include <QFuture>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace kestrun {

class AuthNotifier;

class LoginViewController : public QObject {
  Q_OBJECT
 public:
  explicit LoginViewController(QObject* parent = nullptr);

  bool isLoading() const { return isLoading_; }
  const QString& email() const { return email_; }
  const QString& password() const { return password_; }
  bool showPassword() const { return showPassword_; }
  const std::optional<QString>& errorMessage() const { return errorMessage_; }
  bool showRegister() const { return showRegister_; }

  // Any edit of either field clears the message.
  void setEmail(const QString& text);
  void setPassword(const QString& text);
  void clearFields();
  void setShowPassword(bool show);
  void setShowRegister(bool show);
  void setLoading(bool loading);
  void setAuthNotifier(std::shared_ptr<AuthNotifier> notifier) { authNotifier_ = std::move(notifier); }

  // Signs out of any earlier account, then signs in with the fields exactly as typed. True when signed in;
  // a refusal leaves the service's message under the fields. Never fails.
  QFuture<bool> attemptEmailLogin();

 signals:
  void changed();

 private:
  void setErrorMessage(std::optional<QString> message);

  bool isLoading_ = false;
  QString email_, password_;
  bool showPassword_ = false;
  std::optional<QString> errorMessage_;
  bool showRegister_ = false;
  std::shared_ptr<AuthNotifier> authNotifier_;
};

}  // namespace kestrun
