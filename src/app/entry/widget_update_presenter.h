#pragma once
// The update service's notifications, dialogs and snackbars, shown over the main window.
#include <QPointer>

#include "core/app_update/app_update_service.h"

class QProgressDialog;
class QWidget;

namespace kestrun {

class WidgetUpdatePresenter final : public UpdatePresenter {
 public:
  explicit WidgetUpdatePresenter(QWidget* window) : window_(window) {}
  ~WidgetUpdatePresenter() override;

  bool useFinnish() const override;
  void showUpdateNotification(const std::string& title, const std::string& message,
                              std::vector<Action> actions) override;
  void dismissAllNotifications() override;
  void showProgressDialog(const std::string& title, Action cancel) override;
  void updateProgress(double progress, const std::string& status) override;
  bool isDialogOpen() const override;
  void closeDialog() override;
  void showErrorSnackbar(const std::string& title, const std::string& message) override;
  void showMessageDialog(const std::string& title, const std::string& text, const std::string& button) override;
  void revealFolder(const std::string& folder) override;

 private:
  QPointer<QWidget> window_;
  QPointer<QProgressDialog> progress_;
};

}  // namespace kestrun
