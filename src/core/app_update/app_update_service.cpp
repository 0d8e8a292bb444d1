#include "core/app_update/app_update_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <cstdio>

#include "core/settings/app_update_preferences.h"
#include "core/http/http_client.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {

namespace {
using T = const char*;
struct Pair {
  T en, fi;
};
constexpr Pair kTitle{"Update Available", "Päivitys saatavilla"};
constexpr Pair kMessageStart{"A new version (", "Uusi versio ("};
constexpr Pair kMessageEnd{") is available.", ") on saatavilla."};
constexpr Pair kUpdateNow{"Update Now", "Päivitä nyt"};
constexpr Pair kLater{"Later", "Myöhemmin"};
constexpr Pair kStarting{"Starting download...", "Aloitetaan lataus..."};
constexpr Pair kDownloadingUpdate{"Downloading update...", "Ladataan päivitystä..."};
constexpr Pair kDownloadingPrefix{"Downloading: ", "Ladataan: "};
constexpr Pair kPreparing{"Preparing installation...", "Valmistellaan asennusta..."};
constexpr Pair kDialogTitle{"Downloading Update", "Ladataan päivitystä"};
constexpr Pair kCancel{"Cancel", "Peruuta"};
constexpr Pair kSavedTitle{"Update Downloaded", "Päivitys ladattu"};
constexpr Pair kSavedText{"The update was saved to ", "Päivitys tallennettiin sijaintiin "};
constexpr Pair kSavedTextEnd{". Install it from there when you are ready.", ". Asenna se sieltä, kun olet valmis."};
constexpr Pair kOk{"OK", "OK"};
constexpr Pair kErrorTitle{"Update Error", "Päivitysvirhe"};
constexpr Pair kCancelled{"Download cancelled.", "Lataus peruttiin."};
constexpr Pair kTimedOut{"Download timed out. Please check your internet connection.",
                         "Lataus aikakatkaistiin. Tarkista internetyhteytesi."};
constexpr Pair kConnection{"Connection error. Please check your internet connection.",
                           "Yhteysvirhe. Tarkista internetyhteytesi."};
constexpr Pair kFailed{"Failed to download update. Please try again later.",
                       "Päivityksen lataus epäonnistui. Yritä myöhemmin uudelleen."};

std::vector<int> versionNumbers(const std::string& version) {
  std::vector<int> out;
  size_t start = 0;
  while (true) {
    const size_t dot = version.find('.', start);
    const std::string piece = version.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    size_t used = 0;
    int value = 0;
    try {
      value = std::stoi(piece, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (piece.empty() || used != piece.size()) throw ArgumentError("Invalid version number: " + version);
    out.push_back(value);
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  while (out.size() < 3) out.push_back(0);
  return out;
}

// The extension of the download's file name ("update.AppImage"), so the file opens with the right tool.
std::string targetName(const std::string& address) {
  const QString file = QFileInfo(QUrl(QString::fromStdString(address)).path()).fileName();
  const int dot = file.indexOf('.');
  return "update" + (dot > 0 ? file.mid(dot).toStdString() : std::string());
}

}  // namespace

AppUpdateService::AppUpdateService(std::shared_ptr<http::HttpClient> client,
                                   std::function<std::string()> currentVersion,
                                   std::shared_ptr<UpdatePresenter> presenter)
    : AppUpdateService(std::move(client), std::move(currentVersion), std::move(presenter), Options{}) {}

AppUpdateService::AppUpdateService(std::shared_ptr<http::HttpClient> client,
                                   std::function<std::string()> currentVersion,
                                   std::shared_ptr<UpdatePresenter> presenter, Options options)
    : client_(std::move(client)),
      currentVersion_(std::move(currentVersion)),
      presenter_(std::move(presenter)),
      options_(std::move(options)) {
  if (options_.apiBaseUrl.empty()) options_.apiBaseUrl = client_->options().baseUrl;
  if (options_.downloadFolder.empty()) options_.downloadFolder = QDir::tempPath().toStdString();
}

AppUpdateService::~AppUpdateService() = default;

std::string AppUpdateService::localized(const char* en, const char* fi) const { return presenter_->useFinnish() ? fi : en; }

AppUpdateService* AppUpdateService::init() {
  scheduleUpdateChecks();
  return this;
}

void AppUpdateService::scheduleUpdateChecks() {
  if (!AppUpdatePreferences::isAutoCheckEnabled()) return;
  QTimer::singleShot(options_.firstCheckDelay, this, [this] { checkForUpdates(); });
  updateTimer_ = std::make_unique<QTimer>();
  QObject::connect(updateTimer_.get(), &QTimer::timeout, this, [this] { checkForUpdates(); });
  updateTimer_->start(options_.checkInterval);
}

void AppUpdateService::setAutoCheckEnabled(bool enabled) {
  AppUpdatePreferences::setAutoCheckEnabled(enabled);
  if (enabled) {
    scheduleUpdateChecks();
    return;
  }
  updateTimer_.reset();
  getLogger().debug("Auto-update checking disabled, timer cancelled");
}

void AppUpdateService::onClose() {
  updateTimer_.reset();
  if (cancelToken_) cancelToken_->cancel("Update service closed");
}

bool AppUpdateService::isNewerVersion(const std::string& current, const std::string& latest) {
  const std::vector<int> a = versionNumbers(current);
  const std::vector<int> b = versionNumbers(latest);
  for (int i = 0; i < 3; ++i)
    if (a[i] != b[i]) return b[i] > a[i];
  return false;
}

std::string AppUpdateService::formatFileSize(int64_t bytes) {
  char buf[32];
  if (bytes < 1024) return std::to_string(bytes) + " B";
  if (bytes < 1024 * 1024)
    std::snprintf(buf, sizeof buf, "%.1f KB", bytes / 1024.0);
  else if (bytes < 1024LL * 1024 * 1024)
    std::snprintf(buf, sizeof buf, "%.1f MB", bytes / (1024.0 * 1024));
  else
    std::snprintf(buf, sizeof buf, "%.1f GB", bytes / (1024.0 * 1024 * 1024));
  return buf;
}

void AppUpdateService::checkForUpdates() {
  if (isChecking_ || !checksAllowed_) return;
  isChecking_ = true;
  emit stateChanged();
  auto done = [this] {
    isChecking_ = false;
    emit stateChanged();
  };
  try {
    const std::string running = currentVersion_();
    getLogger().debug("Current version: " + running);
    http::HttpRequest request;
    request.path = "/latest-app-versions";
    QPointer<AppUpdateService> self(this);
    client_->send(std::move(request), [self, running, done](http::Outcome outcome) {
      if (!self) return;
      try {
        auto* response = std::get_if<http::HttpResponse>(&outcome);
        if (!response) throw StateError(std::get<http::HttpError>(outcome).message);
        if (!response->data.is_object()) throw FormatError("The versions answer is not a JSON object");
        const auto version = response->data.find("version");
        if (version != response->data.end() && !version->is_null() && !version->is_string())
          throw FormatError("The versions answer's \"version\" is not a text");
        if (version != response->data.end() && version->is_string()) {
          const std::string latest = version->get<std::string>();
          const auto url = response->data.find("downloadUrlLinux");
          if (isNewerVersion(running, latest) && url != response->data.end() && url->is_string()) {
            const std::string address = self->options_.apiBaseUrl + url->get<std::string>();
            auto* s = self.data();
            s->presenter_->showUpdateNotification(
                s->localized(kTitle.en, kTitle.fi),
                s->localized(kMessageStart.en, kMessageStart.fi) + latest + s->localized(kMessageEnd.en, kMessageEnd.fi),
                {{s->localized(kUpdateNow.en, kUpdateNow.fi), [self, address] {
                    if (self) self->downloadAndInstall(address);
                  }},
                 {s->localized(kLater.en, kLater.fi), [self] {
                    if (!self) return;
                    self->presenter_->dismissAllNotifications();
                    self->checksAllowed_ = false;
                  }}});
          }
        }
      } catch (const std::exception& e) {
        getLogger().error("Error checking for updates", e.what());
      }
      done();
    });
  } catch (const std::exception& e) {
    getLogger().error("Error checking for updates", e.what());
    done();
  }
}

void AppUpdateService::setStatus(const std::string& status) {
  downloadStatus_ = status;
  if (isDownloading_) presenter_->updateProgress(downloadProgress_, downloadStatus_);
  emit stateChanged();
}

void AppUpdateService::downloadAndInstall(const std::string& address) {
  if (isDownloading_) return;
  presenter_->dismissAllNotifications();
  isDownloading_ = true;
  downloadProgress_ = 0;
  setStatus(localized(kStarting.en, kStarting.fi));
  QPointer<AppUpdateService> self(this);
  presenter_->showProgressDialog(localized(kDialogTitle.en, kDialogTitle.fi),
                                 {localized(kCancel.en, kCancel.fi), [self] {
                                    if (!self) return;
                                    if (self->cancelToken_) self->cancelToken_->cancel("User cancelled download");
                                    if (self->presenter_->isDialogOpen()) self->presenter_->closeDialog();
                                    self->isDownloading_ = false;
                                    self->downloadProgress_ = 0;
                                    self->setStatus("");
                                  }});
  const std::string target = (QDir(QString::fromStdString(options_.downloadFolder))
                                  .filePath(QString::fromStdString(targetName(address))))
                                 .toStdString();
  cancelToken_ = std::make_shared<http::CancelToken>();
  setStatus(localized(kDownloadingUpdate.en, kDownloadingUpdate.fi));

  http::HttpRequest request;
  request.path = address;
  request.saveToPath = target;
  request.cancelToken = cancelToken_;
  request.onReceiveProgress = [self](int64_t received, int64_t total) {
    if (!self) return;
    const std::string prefix = self->localized(kDownloadingPrefix.en, kDownloadingPrefix.fi);
    if (total == -1) {
      self->setStatus(prefix + formatFileSize(received));
      return;
    }
    self->downloadProgress_ = static_cast<double>(received) / static_cast<double>(total);
    self->setStatus(prefix + formatFileSize(received) + " / " + formatFileSize(total));
  };
  client_->send(std::move(request), [self, target](http::Outcome outcome) {
    if (!self) return;
    if (auto* error = std::get_if<http::HttpError>(&outcome)) {
      using Kind = http::HttpError::Kind;
      const Pair& message = error->kind == Kind::cancel ? kCancelled
                            : (error->kind == Kind::connectionTimeout || error->kind == Kind::receiveTimeout)
                                ? kTimedOut
                            : error->kind == Kind::connectionError ? kConnection
                                                                   : kFailed;
      self->failDownload(self->localized(message.en, message.fi), error->message);
      return;
    }
    const auto& response = std::get<http::HttpResponse>(outcome);
    if (response.statusCode < 200 || response.statusCode >= 300) {
      // The hosted client hands 4xx answers over as answers; none of them is an update.
      self->failDownload(self->localized(kFailed.en, kFailed.fi), "HTTP " + std::to_string(response.statusCode));
      return;
    }
    // A connection that drops mid-body can still end as an answer: only the whole announced length is the update.
    if (const std::string* length = http::findHeader(response.headers, "Content-Length")) {
      const qint64 saved = QFileInfo(QString::fromStdString(target)).size();
      if (QByteArray::fromStdString(*length).trimmed().toLongLong() != saved) {
        QFile::remove(QString::fromStdString(target));
        self->failDownload(self->localized(kConnection.en, kConnection.fi),
                           "Incomplete download: " + std::to_string(saved) + " of " + *length + " bytes");
        return;
      }
    }
    if (self->presenter_->isDialogOpen()) self->presenter_->closeDialog();
    self->setStatus(self->localized(kPreparing.en, kPreparing.fi));
    self->downloadedPath_ = target;
    self->presenter_->showMessageDialog(
        self->localized(kSavedTitle.en, kSavedTitle.fi),
        self->localized(kSavedText.en, kSavedText.fi) + target + self->localized(kSavedTextEnd.en, kSavedTextEnd.fi),
        self->localized(kOk.en, kOk.fi));
    self->presenter_->revealFolder(QFileInfo(QString::fromStdString(target)).absolutePath().toStdString());
    self->finishDownload();
  });
}

void AppUpdateService::failDownload(const std::string& message, const std::string& detail) {
  if (presenter_->isDialogOpen()) presenter_->closeDialog();
  getLogger().error("Error downloading update", detail);
  presenter_->showErrorSnackbar(localized(kErrorTitle.en, kErrorTitle.fi), message);
  finishDownload();
}

void AppUpdateService::finishDownload() {
  isDownloading_ = false;
  downloadProgress_ = 0;
  cancelToken_.reset();
  setStatus("");
}

}  // namespace kestrun
