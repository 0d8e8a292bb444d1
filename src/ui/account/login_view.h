#pragma once
// The sign-in view: a dialog on a desktop-sized window, a pushed page on a phone-sized one. It shows the
// sign-in form or, after "Create an account", the registration form.
#include <QWidget>
#include <functional>
#include <memory>

namespace kestrun {

class AuthNotifier;
class KestrunDenseTextField;
class KestrunButton;
class KestrunIconButton;
class KestrunIconSvgAnimated;
class LoginViewController;
class RegisterViewController;

// Shows the view and returns at once.
void showLoginView(QWidget* context);
class LoginView;
// The phone page (its navigator's top bar carries the back button); it pops itself once signed in.
LoginView* makeLoginPage();

class LoginForm : public QWidget {
  Q_OBJECT
 public:
  // `close` closes the dialog or page the form lives in.
  LoginForm(LoginViewController* controller, std::function<void()> close, QWidget* parent = nullptr);
  KestrunDenseTextField* emailField() const { return email_; }
  KestrunDenseTextField* passwordField() const { return password_; }
  void submit();

 private:
  void sync();
  LoginViewController* controller_;
  std::function<void()> close_;
  KestrunDenseTextField* email_;
  KestrunDenseTextField* password_;
  KestrunIconButton* eye_ = nullptr;
  QWidget* eyeHolder_;
  KestrunButton* submit_;
  KestrunIconSvgAnimated* busy_;
};

class RegisterView : public QWidget {
  Q_OBJECT
 public:
  // `close` closes the whole sign-in view after a successful registration.
  RegisterView(RegisterViewController* controller, std::function<void()> onBack, std::function<void()> close,
               QWidget* parent = nullptr);
  KestrunDenseTextField* confirmField() const { return confirm_; }
  void submit();

 private:
  void sync();
  RegisterViewController* controller_;
  std::function<void()> onBack_, close_;
  KestrunDenseTextField* email_;
  KestrunDenseTextField* password_;
  KestrunDenseTextField* confirm_;
  QWidget* checkbox_;
  KestrunButton* submit_;
  KestrunIconSvgAnimated* busy_;
};

class LoginView : public QWidget {
  Q_OBJECT
 public:
  // `close` closes the dialog or the page; null does nothing.
  LoginView(bool isDialog, std::function<void()> close = {}, std::shared_ptr<AuthNotifier> auth = nullptr,
            QWidget* parent = nullptr);
  LoginViewController* controller() const { return controller_; }
  LoginForm* form() const { return form_; }
  RegisterView* registerView() const { return register_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showCurrentForm();
  void submitFromEnter();

  LoginViewController* controller_;
  RegisterViewController* registerController_;
  std::function<void()> close_;
  LoginForm* form_;
  RegisterView* register_;
};

}  // namespace kestrun
