#pragma once
// State of the registration form: three fields, the consent box, the busy state and the message under
// the confirmation field. Lives on the UI thread; the sign-up and the user record run on a worker.
#include <QFuture>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace kestrun {

struct AuthSession;

class RegisterViewController : public QObject {
  Q_OBJECT
 public:
  explicit RegisterViewController(QObject* parent = nullptr);

  bool isLoading() const { return isLoading_; }
  const QString& email() const { return email_; }
  const QString& password() const { return password_; }
  const QString& confirmPassword() const { return confirmPassword_; }
  const std::optional<QString>& errorMessage() const { return errorMessage_; }
  bool termsAccepted() const { return termsAccepted_; }

  // Any edit clears the message; ticking the box clears it too.
  void setEmail(const QString& text);
  void setPassword(const QString& text);
  void setConfirmPassword(const QString& text);
  void setTermsAccepted(bool accepted);
  void clearFields();

  // The local checks, then the sign-up and, when the service opened a session, the user record. True when
  // the account was created. Never fails: problems end in the message.
  QFuture<bool> attemptRegister();

  // The first local check that fails, in order; none when all pass.
  std::optional<QString> localCheckFailure() const;

  // POST "/api/user" with the new session's token; true for 200 or 201. Throws on 5xx and transport errors.
  // Blocking: for workers.
  static bool createUserToBackend(const AuthSession& session, const std::string& email);

 signals:
  void changed();

 private:
  void setErrorMessage(std::optional<QString> message);
  void setLoading(bool loading);

  bool isLoading_ = false;
  QString email_, password_, confirmPassword_;
  std::optional<QString> errorMessage_;
  bool termsAccepted_ = false;
};

}  // namespace kestrun
