#include "app/shell/content_gate.h"

#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "core/account/auth_notifier.h"
#include "core/account/onboarding_completion_store.h"
#include "core/athlete/athlete_settings.h"
#include "core/settings/athlete/athlete_settings_notifier.h"
#include "core/ui_rules/text_rules.h"
#include "ui/kestrun_ui_library/loading_indicator/loading_indicators.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"

namespace kestrun {
namespace {

std::function<void(QWidget*)>& loginViewOpener() {
  static std::function<void(QWidget*)> opener;
  return opener;
}

QWidget* centred(QWidget* child) {
  auto* page = new QWidget;
  auto* l = new QVBoxLayout(page);
  l->addStretch();
  l->addWidget(child, 0, Qt::AlignHCenter);
  l->addStretch();
  return page;
}

bool& onboardingWizardRegistered() {
  static bool registered = false;
  return registered;
}

}  // namespace

void ContentGate::setOnboardingWizardRegistered(bool registered) { onboardingWizardRegistered() = registered; }

void ContentGate::setLoginViewOpener(std::function<void(QWidget*)> opener) { loginViewOpener() = std::move(opener); }

ContentGate::ContentGate(AppInitializationData data, QWidget* onboarding, QWidget* pages, QWidget* parent)
    : QWidget(parent),
      data_(std::move(data)),
      stack_(new QStackedLayout(this)),
      loading_(centred(new KestrunSpinner(KestrunSpinnerSize::medium))),
      onboarding_(onboarding),
      pages_(pages) {
  stack_->addWidget(loading_);
  stack_->addWidget(onboarding_);
  stack_->addWidget(pages_);
  try {
    OnboardingCompletionStore::isCompleted();  // the flag as stored, also on the fallback path
  } catch (const std::exception&) {
    // Unreadable preferences: the flag stays as it was.
  }
  if (data_.athleteSettingsNotifier)
    connect(data_.athleteSettingsNotifier.get(), &AthleteSettingsNotifier::changed, this, &ContentGate::refresh,
            Qt::QueuedConnection);
  connect(&OnboardingCompletionStore::instance(), &OnboardingCompletionStore::completedChanged, this,
          &ContentGate::refresh, Qt::QueuedConnection);
  refresh();
  QPointer<ContentGate> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) self->showAccountNotices();
  });
}

void ContentGate::refresh() {
  Page page = Page::loading;
  if (data_.athleteSettingsNotifier) {
    // Reading the profile starts its load when nothing has started it (the fallback path).
    const AthleteSettings athlete = data_.athleteSettingsNotifier->settings();
    if (data_.athleteSettingsNotifier->isLoaded())
      page = !onboardingWizardRegistered() || onboardingDone(OnboardingCompletionStore::instance().completed(), athlete)
                 ? Page::pages
                 : Page::onboarding;
  }
  current_ = page;
  stack_->setCurrentWidget(page == Page::loading ? loading_ : page == Page::onboarding ? onboarding_ : pages_);
}

void ContentGate::showAccountNotices() {
  if (!data_.authNotifier) {
    showKestrunErrorSnackbar(this, QStringLiteral(
        "Authentication Error: Failed to check sign-in state. Running in local-only mode."));
    return;
  }
  const auto notice = data_.authNotifier->startupNotice();
  if (!notice) return;
  QWidget* action = nullptr;
  if (notice->offerSignIn && loginViewOpener()) {
    QPointer<ContentGate> self(this);
    action = buildKestrunSnackbarActionButton(QStringLiteral("Sign in"), [self] {
      if (self && loginViewOpener()) loginViewOpener()(self);
    });
  }
  showKestrunErrorSnackbar(this, QString::fromStdString(formatKestrunSnackbarMessage(notice->title, notice->message)),
                           action);
  data_.authNotifier->clearStartupNotice();
}

}  // namespace kestrun
