#pragma once
// What the window shows once start-up has finished: a spinner until the athlete profile is loaded, then the
// onboarding wizard until onboarding counts as done, then the app's pages. Also tells the user, once, when
// the account state could not be set up or start-up left an account notice.
#include <QWidget>
#include <functional>

#include "app/shell/app_initialization.h"

class QStackedLayout;

namespace kestrun {

class ContentGate : public QWidget {
  Q_OBJECT
 public:
  enum class Page { loading, onboarding, pages };

  // `onboarding` and `pages` are owned by the gate.
  ContentGate(AppInitializationData data, QWidget* onboarding, QWidget* pages, QWidget* parent = nullptr);
  Page currentPage() const { return current_; }

  // Opens the sign-in view for a notice that offers it; none means the notice offers no action.
  static void setLoginViewOpener(std::function<void(QWidget*)> opener);
  // The onboarding wizard says it exists; until then onboarding counts as done, so nobody is held at an
  // empty onboarding place.
  static void setOnboardingWizardRegistered(bool registered);

 private:
  void refresh();
  void showAccountNotices();

  AppInitializationData data_;
  QStackedLayout* stack_;
  QWidget* loading_;
  QWidget* onboarding_;
  QWidget* pages_;
  Page current_ = Page::loading;
};

}  // namespace kestrun
