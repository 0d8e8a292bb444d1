#include "ui/account/feedback_dialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

#include "core/account/feedback_api_service.h"
#include "core/common/text.h"
#include "core/logging/kestrun_logger.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/checkbox/kestrun_checkbox.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/dropdown/kestrun_dropdown_button.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/l10n/app_language.h"
#include "ui/shared/notifications/notification_controller.h"

namespace kestrun {
namespace {

QString feedbackText(bool finnish, const char* en, const char* fi) {
  return finnish ? QString::fromUtf8(fi) : QString::fromUtf8(en);
}

void notifyFeedback(NotificationType type, const QString& title, const QString& message) {
  if (auto notifications = ServiceContainer::instance().tryFind<NotificationController>())
    notifications->show(message, title, type);
}

}  // namespace

const std::vector<std::string>& feedbackTypes() {
  static const std::vector<std::string> types{"bug", "feature_request", "ui_confusing", "data_issue", "other"};
  return types;
}

QString feedbackTypeLabel(const std::string& type, bool fi) {
  if (type == "bug") return feedbackText(fi, "Bug", "Virhe");
  if (type == "feature_request") return feedbackText(fi, "Feature request", "Ominaisuusidea");
  if (type == "ui_confusing") return feedbackText(fi, "UI confusing", "Käyttöliittymä epäselvä");
  if (type == "data_issue") return feedbackText(fi, "Data issue", "Dataongelma");
  return feedbackText(fi, "Other", "Muu");
}

FeedbackDialog::FeedbackDialog(std::function<void()> close, std::shared_ptr<FeedbackApiService> service, QWidget* parent)
    : QWidget(parent), close_(std::move(close)), service_(service ? std::move(service) : std::make_shared<FeedbackApiService>()),
      alive_(std::make_shared<bool>(true)) {
  setObjectName(QStringLiteral("feedbackDialog"));
  const bool fi = isFinnish(parent);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  QStringList labels;
  for (const auto& t : feedbackTypes()) labels << feedbackTypeLabel(t, fi);
  KestrunDropdownButton::Options options;
  options.label = feedbackText(fi, "Type", "Tyyppi");
  options.hint = options.label;
  typeDropdown_ = new KestrunDropdownButton(labels, 0, labels.first(), [this](int i) {
    if (i >= 0 && static_cast<size_t>(i) < feedbackTypes().size()) setType(feedbackTypes()[static_cast<size_t>(i)]);
  }, options);
  typeDropdown_->setObjectName(QStringLiteral("feedback_type"));
  column->addWidget(typeDropdown_);

  OutlinedFieldBase::Config message;
  message.label = feedbackText(fi, "Message", "Viesti");
  message.hint = feedbackText(fi, "What happened or what would you like changed?", "Mitä tapahtui tai mitä haluaisit muuttaa?");
  message.minLines = 5;
  message.maxLines = 8;
  message_ = new KestrunDenseTextField(message);
  message_->setObjectName(QStringLiteral("feedback_message"));
  column->addWidget(message_);

  OutlinedFieldBase::Config contact;
  contact.label = feedbackText(fi, "Contact email", "Yhteyssähköposti");
  contact.hint = feedbackText(fi, "Optional", "Valinnainen");
  contact_ = new KestrunDenseTextField(contact);
  contact_->setObjectName(QStringLiteral("feedback_contact"));
  contact_->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  column->addWidget(contact_);

  diagnostics_ = new KestrunCheckbox(false, [this](bool v) { includeDiagnostics_ = v; },
                                     feedbackText(fi, "Include diagnostics", "Liitä diagnostiikka"));
  column->addWidget(diagnostics_);
  auto* description = new ThemedLabel(
      feedbackText(fi, "Includes app route, locale, screen size, and theme. No health data or screenshot is sent.",
                   "Sisältää sovelluksen näkymän, kielen, näytön koon ja teeman. Terveystietoja tai kuvakaappausta ei "
                   "lähetetä."),
      [] { return appTheme().text.bodySmall.withColor(appTheme().scheme.onSurfaceVariant); });
  description->setWordWrap(true);
  column->addWidget(description);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = new KestrunOutlinedButton(feedbackText(fi, "Cancel", "Peruuta"), [this] {
    if (close_) close_();
  });
  send_ = new KestrunButton(feedbackText(fi, "Send feedback", "Lähetä palaute"), [this] { submit(); });
  send_->setObjectName(QStringLiteral("feedback_send"));
  buttons->addWidget(cancel_);
  buttons->addWidget(send_);
  column->addLayout(buttons);
}

FeedbackDialog::~FeedbackDialog() { *alive_ = false; }

void FeedbackDialog::setType(const std::string& type) {
  type_ = type;
  const auto& types = feedbackTypes();
  const auto it = std::find(types.begin(), types.end(), type);
  typeDropdown_->setValue(it == types.end() ? -1 : static_cast<int>(it - types.begin()),
                          feedbackTypeLabel(type, isFinnish(this)));
}
void FeedbackDialog::setMessage(const QString& text) { message_->setText(text); }
void FeedbackDialog::setContactEmail(const QString& text) { contact_->setText(text); }
void FeedbackDialog::setIncludeDiagnostics(bool include) {
  includeDiagnostics_ = include;
  diagnostics_->setValue(include);
}

Json FeedbackDialog::contextPayload() const {
  // The dialog's surface carries no route name.
  return Json{{"route", nullptr},
              {"locale", isFinnish(this) ? std::string("fi") : QLocale().bcp47Name().toStdString()},
              {"brightness", ThemeManager::instance().brightness() == Brightness::dark ? "dark" : "light"}};
}

Json FeedbackDialog::diagnosticsPayload() const {
  const QWidget* w = window();
  const QFontInfo oneScaled(QFont(font().family(), 1));
  return Json{{"screenSize", {{"width", std::lround(w->width())}, {"height", std::lround(w->height())}}},
              {"textScale", 1.0 * oneScaled.pointSizeF()}};
}

void FeedbackDialog::syncEnabled() {
  const bool idle = !submitting_;
  for (QWidget* w : std::initializer_list<QWidget*>{typeDropdown_, message_, contact_, diagnostics_, cancel_})
    w->setEnabled(idle);
  send_->setEnabledFlag(idle);
  send_->setLabel(idle ? feedbackText(isFinnish(this), "Send feedback", "Lähetä palaute")
                       : feedbackText(isFinnish(this), "Loading...", "Ladataan..."));
}

void FeedbackDialog::submit() {
  if (submitting_) return;
  const bool fi = isFinnish(this);
  FeedbackSubmission s;
  s.type = type_;
  s.message = trimmed(message_->text().toStdString());
  if (s.message.empty()) {
    notifyFeedback(NotificationType::error, feedbackText(fi, "Error", "Virhe"),
                   feedbackText(fi, "Write a message before sending feedback.", "Kirjoita viesti ennen palautteen lähettämistä."));
    return;
  }
  submitting_ = true;
  syncEnabled();
  s.contactEmail = contact_->text().toStdString();
  s.includeDiagnostics = includeDiagnostics_;
  s.context = contextPayload();
  s.diagnostics = diagnosticsPayload();
  auto service = service_;
  auto alive = alive_;
  QPointer<FeedbackDialog> self(this);
  QtConcurrent::run([service, s] {
    try {
      service->submitFeedback(s);
      return true;
    } catch (const std::exception&) {
      return false;  // the service logged transport failures
    }
  }).then(this, [self, alive, fi](bool sent) {
    // A dialog closed meanwhile shows nothing.
    if (!*alive || !self) return;
    if (sent) {
      if (self->close_) self->close_();
      notifyFeedback(NotificationType::success, feedbackText(fi, "Feedback sent", "Palaute lähetetty"),
                     feedbackText(fi, "Thanks. Your feedback was sent.", "Kiitos. Palautteesi lähetettiin."));
    } else {
      notifyFeedback(NotificationType::error, feedbackText(fi, "Error", "Virhe"),
                     feedbackText(fi, "Could not send feedback. Please try again later.",
                                  "Palautteen lähettäminen epäonnistui. Yritä myöhemmin uudelleen."));
      self->submitting_ = false;
      self->syncEnabled();
    }
    if (self) emit self->submitFinished(sent);
  });
}

QFuture<void> FeedbackDialog::show(QWidget* context) {
  const QString title = isFinnish(context) ? QStringLiteral("Lähetä palaute") : QStringLiteral("Send feedback");
  return KestrunDialog::showBuilder<bool>(context, [title](std::function<void(std::optional<bool>)> close) -> QWidget* {
           auto* dialog = new FeedbackDialog([close] { close(std::nullopt); });
           return new KestrunDialogChrome(true, dialog, title, {}, {}, 520);
         }).then([](std::optional<bool>) {});
}

}  // namespace kestrun
