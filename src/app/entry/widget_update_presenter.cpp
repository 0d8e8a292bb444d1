#include "app/entry/widget_update_presenter.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QProgressDialog>
#include <QUrl>

#include "core/kernel/service_container.h"
#include "core/ui_rules/text_rules.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/shared/l10n/app_language.h"
#include "ui/shared/notifications/notification_controller.h"

namespace kestrun {
namespace {

// The download's progress: only its Cancel button or the service closes it. Escape and the window's close
// button do nothing, and closing it after the download has ended is not a cancel.
class UpdateProgressDialog final : public QProgressDialog {
 public:
  using QProgressDialog::QProgressDialog;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) {
      event->accept();
      return;
    }
    QProgressDialog::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    if (event->spontaneous()) {
      event->ignore();
      return;
    }
    QDialog::closeEvent(event);  // not the base's, which reports a cancel
  }
};

}  // namespace

WidgetUpdatePresenter::~WidgetUpdatePresenter() {
  if (progress_) progress_->deleteLater();
}

// The texts of the app's own tables: English until the app has installed its language.
bool WidgetUpdatePresenter::useFinnish() const { return isFinnish(window_); }

void WidgetUpdatePresenter::showUpdateNotification(const std::string& title, const std::string& message,
                                                   std::vector<Action> actions) {
  auto notifications = ServiceContainer::instance().tryFind<NotificationController>();
  if (!notifications) return;
  std::vector<NotificationAction> buttons;
  for (auto& a : actions) buttons.push_back({QString::fromStdString(a.label), a.onPressed});
  notifications->show(QString::fromStdString(message), QString::fromStdString(title), NotificationType::update,
                      std::move(buttons));
}

void WidgetUpdatePresenter::dismissAllNotifications() {
  if (auto notifications = ServiceContainer::instance().tryFind<NotificationController>()) notifications->dismissAll();
}

void WidgetUpdatePresenter::showProgressDialog(const std::string& title, Action cancel) {
  if (progress_) progress_->deleteLater();
  progress_ = new UpdateProgressDialog(window_);
  progress_->setWindowTitle(QString::fromStdString(title));
  progress_->setCancelButtonText(QString::fromStdString(cancel.label));
  progress_->setRange(0, 1000);
  progress_->setModal(true);
  progress_->setAutoClose(false);
  progress_->setAutoReset(false);
  QObject::connect(progress_, &QProgressDialog::canceled, progress_, [onPressed = cancel.onPressed] { onPressed(); });
  progress_->show();
}

void WidgetUpdatePresenter::updateProgress(double progress, const std::string& status) {
  if (!progress_) return;
  progress_->setValue(static_cast<int>(progress * 1000));
  progress_->setLabelText(QString::fromStdString(status) + "\n" + QString::number(progress * 100, 'f', 1) + "%");
}

bool WidgetUpdatePresenter::isDialogOpen() const { return progress_ && progress_->isVisible(); }

void WidgetUpdatePresenter::closeDialog() {
  if (progress_) progress_->close();
}

void WidgetUpdatePresenter::showErrorSnackbar(const std::string& title, const std::string& message) {
  showKestrunErrorSnackbar(window_, QString::fromStdString(formatKestrunSnackbarMessage(title, message)));
}

void WidgetUpdatePresenter::showMessageDialog(const std::string& title, const std::string& text,
                                              const std::string& button) {
  auto* box = new QMessageBox(QMessageBox::Information, QString::fromStdString(title), QString::fromStdString(text),
                              QMessageBox::NoButton, window_);
  box->addButton(QString::fromStdString(button), QMessageBox::AcceptRole);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

void WidgetUpdatePresenter::revealFolder(const std::string& folder) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
}

}  // namespace kestrun
