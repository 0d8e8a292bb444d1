#pragma once
// The "Help & Getting Started" panel: the first things a new user does, each one tap away. Every row
// closes the dialog before it opens its target; closing it in any way marks it as seen.
#include <QWidget>
#include <functional>
#include <memory>

#include "core/account/account_state.h"

namespace kestrun {

// The screens and settings the dialog reaches (neighbours of other subsystems).
struct WelcomeDialogServices {
  std::shared_ptr<AccountState> account;
  std::function<void(QWidget*)> showLoginView;
  std::function<void(QWidget*)> showSettingsNavigation;
  std::function<void(QWidget*)> openIntegrationsPage;
  // Opens the add-widget dialog on the root context; false when there is none.
  std::function<bool()> openAddWidgetDialog;
  std::function<void(QWidget*)> openOnboardingWizard;
  std::function<bool()> hasSeenWelcomeDialog;
  std::function<void()> markWelcomeDialogSeen;
};

class WelcomeDialog : public QWidget {
  Q_OBJECT
 public:
  WelcomeDialog(WelcomeDialogServices services, std::function<void()> close, QWidget* parent = nullptr);
  ~WelcomeDialog() override;  // marks the dialog as seen once the settings say otherwise

  // Shows it through the dialog layer (a dialog on desktop, a bottom sheet on phone-sized windows).
  static void show(QWidget* context, WelcomeDialogServices services);

 private:
  void rebuild();
  void runAfterClose(std::function<void()> action);

  WelcomeDialogServices s_;
  std::function<void()> close_;
  QWidget* content_ = nullptr;
  int accountListener_ = 0;
};

// Adapter over the settings notifier of the app: the flag and its update (no save of its own).
class SettingsNotifier;
void bindWelcomeDialogSettings(WelcomeDialogServices& services, std::shared_ptr<SettingsNotifier> notifier);

}  // namespace kestrun
