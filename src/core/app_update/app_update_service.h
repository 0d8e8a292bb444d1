#pragma once
// Looks for a newer version on Kestrun Cloud 5 s after start and then hourly, offers it in a notification
// and downloads it with progress. On this platform the feed's Linux asset ("downloadUrlLinux") is used;
// without one no update is offered. A finished download is shown and its folder revealed: it is never
// run, and the app never quits by itself.
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/kernel/service_container.h"

namespace kestrun {

namespace http {
class HttpClient;
class CancelToken;
}  // namespace http

// What the update service needs of the screens: notifications, dialogs, snackbars and the file manager.
class UpdatePresenter {
 public:
  struct Action {
    std::string label;
    std::function<void()> onPressed;
  };
  virtual ~UpdatePresenter() = default;
  virtual bool useFinnish() const = 0;
  virtual void showUpdateNotification(const std::string& title, const std::string& message,
                                      std::vector<Action> actions) = 0;
  virtual void dismissAllNotifications() = 0;
  // Modal, not dismissible; bound to the service's progress and status; `cancel` is its one button.
  virtual void showProgressDialog(const std::string& title, Action cancel) = 0;
  virtual void updateProgress(double progress, const std::string& status) = 0;
  virtual bool isDialogOpen() const = 0;
  virtual void closeDialog() = 0;
  virtual void showErrorSnackbar(const std::string& title, const std::string& message) = 0;
  virtual void showMessageDialog(const std::string& title, const std::string& text, const std::string& button) = 0;
  virtual void revealFolder(const std::string& folder) = 0;
};

class AppUpdateService : public QObject, public Lifecycle {
  Q_OBJECT
 public:
  struct Options {
    std::chrono::milliseconds firstCheckDelay{5'000};
    std::chrono::milliseconds checkInterval{3'600'000};
    std::string apiBaseUrl;     // put in front of the feed's download path; default: the client's base
    std::string downloadFolder; // default: the system's temporary folder
  };

  AppUpdateService(std::shared_ptr<http::HttpClient> client, std::function<std::string()> currentVersion,
                   std::shared_ptr<UpdatePresenter> presenter, Options options);
  AppUpdateService(std::shared_ptr<http::HttpClient> client, std::function<std::string()> currentVersion,
                   std::shared_ptr<UpdatePresenter> presenter);
  ~AppUpdateService() override;

  AppUpdateService* init();
  void scheduleUpdateChecks();
  void checkForUpdates();
  void setAutoCheckEnabled(bool enabled);
  void onClose() override;

  // Throws ArgumentError when a piece of either version is not a whole number.
  static bool isNewerVersion(const std::string& current, const std::string& latest);
  static std::string formatFileSize(int64_t bytes);

  bool isChecking() const { return isChecking_; }
  bool isDownloading() const { return isDownloading_; }
  double downloadProgress() const { return downloadProgress_; }
  const std::string& downloadStatus() const { return downloadStatus_; }
  bool checksAllowed() const { return checksAllowed_; }
  bool hasHourlyTimer() const { return updateTimer_ && updateTimer_->isActive(); }
  // The last completed download's path, for the settings page.
  const std::string& downloadedPath() const { return downloadedPath_; }

  // Starts the download of the given address (the notification's first action).
  void downloadAndInstall(const std::string& address);

 signals:
  void stateChanged();

 private:
  // The English or Finnish form, as the screens' language says.
  std::string localized(const char* en, const char* fi) const;
  void setStatus(const std::string& status);
  void finishDownload();
  void failDownload(const std::string& message, const std::string& detail);

  std::shared_ptr<http::HttpClient> client_;
  std::function<std::string()> currentVersion_;
  std::shared_ptr<UpdatePresenter> presenter_;
  Options options_;
  std::unique_ptr<QTimer> updateTimer_;
  bool isChecking_ = false;
  bool isDownloading_ = false;
  bool checksAllowed_ = true;
  double downloadProgress_ = 0;
  std::string downloadStatus_;
  std::string downloadedPath_;
  std::shared_ptr<http::CancelToken> cancelToken_;
};

}  // namespace kestrun
