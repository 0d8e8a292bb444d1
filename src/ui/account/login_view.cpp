#include "ui/account/login_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/account/auth_notifier.h"
#include "core/account/login_view_controller.h"
#include "core/account/register_view_controller.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/checkbox/kestrun_checkbox.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icon_svg.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/kestrun_ui_library/theme/app_theme.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"
#include "ui/navigation/kestrun_app_navigator.h"
#include "ui/navigation/mobile_navigation_helper.h"
#include "ui/shared/l10n/app_language.h"
#include "ui/shared/utils/url_launcher.h"

namespace kestrun {
namespace {

constexpr char32_t kEyeGlyph = 0xE0BA;
constexpr char32_t kEyeOffGlyph = 0xE0BB;

QString tr2(const QWidget* context, const char* en, const char* fi) {
  return isFinnish(context) ? QString::fromUtf8(fi) : QString::fromUtf8(en);
}

KestrunDenseTextField* makeField(const QString& objectName, const QString& label, const QString& hint, bool obscure) {
  OutlinedFieldBase::Config config;
  config.label = label;
  config.hint = hint;
  config.obscure = obscure;
  auto* field = new KestrunDenseTextField(config);
  field->setObjectName(objectName);
  return field;
}

// The busy bike in place of a submit button.
KestrunIconSvgAnimated* makeBusyBike() {
  auto* bike = new KestrunIconSvgAnimated(KestrunSvgVariant::bike, 120);
  bike->setObjectName(QStringLiteral("busyBike"));
  return bike;
}

void openWebsitePage(const QString& path) {
  const QString address = websiteAddress(path);
  try {
    if (urlLauncher().canLaunch(address)) urlLauncher().launch(address);
  } catch (const std::exception& e) {
    getLogger().error("Could not open " + address.toStdString(), e.what());
  }
}

// Runs a future's continuation only while `guard` lives.
template <class F>
void whenDone(QFuture<bool> future, QObject* guard, F&& onDone) {
  future.then(guard, std::forward<F>(onDone));
}

}  // namespace

LoginForm::LoginForm(LoginViewController* controller, std::function<void()> close, QWidget* parent)
    : QWidget(parent), controller_(controller), close_(std::move(close)) {
  auto* column = new QVBoxLayout(this);
  column->setAlignment(Qt::AlignHCenter);
  column->setSpacing(16);
  if (!isMobileSize(parent)) {
    auto* title = new ThemedLabel(tr2(parent, "Sign in", "Kirjaudu sisään"),
                                  [] { return appTheme().text.titleLarge.withSize(24).withWeight(600); });
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
  }
  auto* block = new QWidget;
  block->setMaximumWidth(400);
  auto* fields = new QVBoxLayout(block);
  fields->setContentsMargins(0, 0, 0, 0);
  fields->setSpacing(12);
  email_ = makeField(QStringLiteral("email_field"), tr2(parent, "Email", "Sähköposti"), {}, false);
  email_->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  password_ = makeField(QStringLiteral("password_field"), tr2(parent, "Password", "Salasana"),
                        tr2(parent, "Password", "Salasana"), true);
  eyeHolder_ = new QWidget;
  auto* eyeLayout = new QHBoxLayout(eyeHolder_);
  eyeLayout->setContentsMargins(0, 0, 0, 0);
  password_->setSuffixWidget(eyeHolder_);
  connect(email_, &OutlinedFieldBase::textChanged, controller_, &LoginViewController::setEmail);
  connect(password_, &OutlinedFieldBase::textChanged, controller_, &LoginViewController::setPassword);
  fields->addWidget(email_);
  fields->addWidget(password_);
  submit_ = new KestrunButton(tr2(parent, "Sign in", "Kirjaudu sisään"), [this] { submit(); });
  submit_->setObjectName(QStringLiteral("sign_in_submit_button"));
  submit_->setShrinkWrap(false);
  busy_ = makeBusyBike();
  fields->addWidget(submit_);
  fields->addWidget(busy_, 0, Qt::AlignHCenter);
  auto* create = new KestrunTextButton(QStringLiteral("Create an account"), [this] { controller_->setShowRegister(true); });
  create->setObjectName(QStringLiteral("create_account_button"));
  auto* forgot = new KestrunTextButton(tr2(parent, "Forgot password?", "Unohtuiko salasana?"),
                                       [] { openWebsitePage(QStringLiteral("/sign-in")); });
  forgot->setObjectName(QStringLiteral("forgot_password_button"));
  fields->addWidget(create, 0, Qt::AlignHCenter);
  fields->addWidget(forgot, 0, Qt::AlignHCenter);
  column->addWidget(block, 0, Qt::AlignHCenter);
  block->setMinimumWidth(qMin(400, 320));
  connect(controller_, &LoginViewController::changed, this, &LoginForm::sync);
  sync();
}

void LoginForm::sync() {
  if (email_->text() != controller_->email()) email_->setText(controller_->email());
  if (password_->text() != controller_->password()) password_->setText(controller_->password());
  const QString error = controller_->errorMessage().value_or(QString());
  email_->setErrorText(error);
  password_->setErrorText(error);
  password_->lineEdit()->setEchoMode(controller_->showPassword() ? QLineEdit::Normal : QLineEdit::Password);
  // The eye's icon and tooltip follow the state.
  if (eye_) {
    eye_->hide();
    eye_->deleteLater();
  }
  KestrunIconButton::Options options;
  options.tooltip = controller_->showPassword() ? tr2(this, "Hide password", "Piilota salasana")
                                                : tr2(this, "Show password", "Näytä salasana");
  eye_ = new KestrunIconButton(controller_->showPassword() ? kEyeOffGlyph : kEyeGlyph,
                               [this] { controller_->setShowPassword(!controller_->showPassword()); }, options);
  eye_->setObjectName(QStringLiteral("password_visibility_button"));
  eye_->setMinimumSize(44, 44);
  eyeHolder_->layout()->addWidget(eye_);
  submit_->setVisible(!controller_->isLoading());
  busy_->setVisible(controller_->isLoading());
}

void LoginForm::submit() {
  QPointer<LoginForm> self(this);
  whenDone(controller_->attemptEmailLogin(), this, [self](bool signedIn) {
    if (!signedIn || !self) return;
    self->controller_->setEmail({});
    self->controller_->setLoading(false);
    self->controller_->setPassword({});
    if (self->close_) self->close_();
  });
}

RegisterView::RegisterView(RegisterViewController* controller, std::function<void()> onBack, std::function<void()> close,
                           QWidget* parent)
    : QWidget(parent), controller_(controller), onBack_(std::move(onBack)), close_(std::move(close)) {
  auto* column = new QVBoxLayout(this);
  column->setSpacing(12);
  setMaximumWidth(400);
  auto* title = new ThemedLabel(QStringLiteral("Register"),
                                [] { return appTheme().text.titleLarge.withSize(24).withWeight(600); });
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  email_ = makeField(QStringLiteral("register_email_field"), QStringLiteral("Email"), {}, false);
  password_ = makeField(QStringLiteral("register_password_field"), QStringLiteral("Password"), {}, true);
  confirm_ = makeField(QStringLiteral("register_confirm_password_field"), QStringLiteral("Confirm Password"),
                       QStringLiteral("Password again"), true);
  connect(email_, &OutlinedFieldBase::textChanged, controller_, &RegisterViewController::setEmail);
  connect(password_, &OutlinedFieldBase::textChanged, controller_, &RegisterViewController::setPassword);
  connect(confirm_, &OutlinedFieldBase::textChanged, controller_, &RegisterViewController::setConfirmPassword);
  column->addWidget(email_);
  column->addWidget(password_);
  column->addWidget(confirm_);

  auto* consent = new QWidget;
  auto* row = new QHBoxLayout(consent);
  row->setContentsMargins(0, 0, 0, 0);
  auto* box = new KestrunCheckbox(controller_->termsAccepted(), [this](bool v) { controller_->setTermsAccepted(v); });
  checkbox_ = box;
  row->addWidget(box, 0, Qt::AlignTop);
  const QString green = getGreen(this).name();
  auto* text = new QLabel(QStringLiteral("I have read and accept the <a href=\"/privacy-policy\" style=\"color:%1\">Privacy "
                                         "Policy</a> and <a href=\"/terms-of-service\" style=\"color:%1\">Terms of Service</a>")
                              .arg(green));
  text->setObjectName(QStringLiteral("consent_text"));
  text->setWordWrap(true);
  text->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  text->setFont(appTheme().text.bodyMedium.font());
  QPalette p = text->palette();
  p.setColor(QPalette::WindowText, argb(appTheme().scheme.onSurface));
  text->setPalette(p);
  connect(text, &QLabel::linkActivated, this, [](const QString& path) { openWebsitePage(path); });
  row->addWidget(text, 1);
  column->addWidget(consent);

  submit_ = new KestrunButton(QStringLiteral("Register"), [this] { submit(); });
  submit_->setObjectName(QStringLiteral("register_submit_button"));
  submit_->setShrinkWrap(false);
  busy_ = makeBusyBike();
  column->addWidget(submit_);
  column->addWidget(busy_, 0, Qt::AlignHCenter);
  auto* back = new KestrunTextButton(QStringLiteral("Already have an account? Sign in"), [this] {
    if (onBack_) onBack_();
  });
  column->addWidget(back, 0, Qt::AlignHCenter);
  connect(controller_, &RegisterViewController::changed, this, &RegisterView::sync);
  sync();
}

void RegisterView::sync() {
  if (email_->text() != controller_->email()) email_->setText(controller_->email());
  if (password_->text() != controller_->password()) password_->setText(controller_->password());
  if (confirm_->text() != controller_->confirmPassword()) confirm_->setText(controller_->confirmPassword());
  confirm_->setErrorText(controller_->errorMessage().value_or(QString()));
  static_cast<KestrunCheckbox*>(checkbox_)->setValue(controller_->termsAccepted());
  submit_->setVisible(!controller_->isLoading());
  busy_->setVisible(controller_->isLoading());
}

void RegisterView::submit() {
  QPointer<RegisterView> self(this);
  whenDone(controller_->attemptRegister(), this, [self](bool created) {
    if (!created || !self) return;
    showKestrunSnackbar(self->window(), QStringLiteral("Registration Successful"), SnackbarType::success);
    self->controller_->clearFields();
    if (self->onBack_) self->onBack_();
    if (self->close_) self->close_();
  });
}

LoginView::LoginView(bool isDialog, std::function<void()> close, std::shared_ptr<AuthNotifier> auth, QWidget* parent)
    : QWidget(parent), controller_(new LoginViewController(this)), registerController_(new RegisterViewController(this)),
      close_(std::move(close)) {
  setObjectName(QStringLiteral("loginView"));
  controller_->setAuthNotifier(auth ? auth : ServiceContainer::instance().tryFind<AuthNotifier>());
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  form_ = new LoginForm(controller_, close_, this);
  register_ = new RegisterView(registerController_, [this] { controller_->setShowRegister(false); }, close_, this);
  row->addWidget(form_, 1, Qt::AlignCenter);
  row->addWidget(register_, 1, Qt::AlignCenter);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(isDialog ? 8 : 16, 16, isDialog ? 8 : 16, 16);
  if (isDialog) {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    outer->addWidget(scroll);
  } else {
    outer->addWidget(content, 1);
  }
  // Enter anywhere inside the view signs in, also while the registration form is shown.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  connect(controller_, &LoginViewController::changed, this, &LoginView::showCurrentForm);
  showCurrentForm();
}

void LoginView::showCurrentForm() {
  form_->setVisible(!controller_->showRegister());
  register_->setVisible(controller_->showRegister());
}

bool LoginView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) {
    submitFromEnter();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void LoginView::submitFromEnter() {
  QPointer<LoginView> self(this);
  whenDone(controller_->attemptEmailLogin(), this, [self](bool signedIn) {
    if (!signedIn || !self) return;
    self->controller_->clearFields();
    if (self->close_) self->close_();
  });
}

LoginView* makeLoginPage() {
  auto holder = std::make_shared<QPointer<LoginView>>();
  auto* view = new LoginView(false, [holder] {
    if (*holder)
      if (auto* navigator = KestrunAppNavigator::of(*holder)) navigator->pop();
  });
  *holder = view;
  return view;
}

void showLoginView(QWidget* context) {
  try {
    if (!isMobileSize(context)) {
      (void)KestrunDialog::showBuilder<bool>(context, [](std::function<void(std::optional<bool>)> close) -> QWidget* {
        auto* view = new LoginView(true, [close] { close(true); });
        auto* frame = new QWidget;
        frame->setMinimumWidth(500);
        frame->setMaximumWidth(600);
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        return new KestrunDialogChrome(true, frame, {}, {}, {}, 600);
      });
      return;
    }
    auto* view = makeLoginPage();
    MobilePageOptions options;
    options.context = context;
    const QString title = isFinnish(context) ? QStringLiteral("Kirjaudu sisään") : QStringLiteral("Sign in");
    MobileNavigationHelper::to(view, title, options);
  } catch (const std::exception& e) {
    getLogger().error("Could not show the sign-in view", e.what());
  }
}

}  // namespace kestrun
