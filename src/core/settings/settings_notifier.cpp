#include "core/settings/settings_notifier.h"

#include <QPointer>
#include <chrono>
#include <filesystem>

#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/app_directory.h"
#include "core/settings/app_update_preferences.h"
#include "core/settings/bookmark_service.h"
#include "core/account/account_state.h"
#include "core/settings/neighbours/update_check_service.h"
#include "core/settings/preferences.h"

namespace kestrun {
namespace {

bool hasCustomPath(const SettingsModel& s) {
  return s.storageLocation == StorageLocation::custom && s.customDirectoryPath && !s.customDirectoryPath->empty();
}

std::string documentsKestrun() { return documentsDirectory() + "/kestrun"; }

}  // namespace

SettingsNotifier::SettingsNotifier(const SettingsModel& settings, std::shared_ptr<AbstractSettingsRepository> repository,
                                   QObject* parent)
    : QObject(parent), settings_(settings.normalizedCloudLocationSettings()), repository_(std::move(repository)) {}

SettingsNotifier::~SettingsNotifier() {
  if (account_ && accountListener_) account_->removeListener(*accountListener_);
}

SettingsModel SettingsNotifier::settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}
std::optional<std::string> SettingsNotifier::appDirectory() const {
  std::lock_guard lock(mutex_);
  return appDirectory_;
}
std::optional<std::string> SettingsNotifier::settingsDirectory() const {
  std::lock_guard lock(mutex_);
  return settingsDirectory_;
}
std::optional<std::string> SettingsNotifier::databaseDirectory() const {
  std::lock_guard lock(mutex_);
  return databaseDirectory_;
}
bool SettingsNotifier::autoCheckUpdatesEnabled() const {
  std::lock_guard lock(mutex_);
  return autoCheckUpdatesEnabled_;
}
bool SettingsNotifier::isCheckingForUpdates() const {
  std::lock_guard lock(mutex_);
  return isCheckingForUpdates_;
}
std::optional<KestrunUserInfo> SettingsNotifier::currentUser() const {
  std::shared_ptr<AccountState> account;
  {
    std::lock_guard lock(mutex_);
    account = account_;
  }
  return account ? account->userInfo() : std::nullopt;
}

void SettingsNotifier::updateSettings(const SettingsModel& settings) {
  const SettingsModel normalised = settings.normalizedCloudLocationSettings();
  {
    std::lock_guard lock(mutex_);
    if (normalised == settings_) return;
    settings_ = normalised;
  }
  computeAppDirectory();
  computeSettingsDirectory();
  emit changed();
}

SettingsSaveResult SettingsNotifier::saveSettings(const SettingsModel& settings, const MessageSink& messages) {
  SettingsSaveResult result;
  try {
    const SettingsModel normalised = settings.normalizedCloudLocationSettings();
    BackupLocation previous;
    {
      std::lock_guard lock(mutex_);
      previous = settings_.backupLocation;
    }
    result = repository_->saveSettings(normalised);
    if (result.preferencesWritten) {
      {
        std::lock_guard lock(mutex_);
        settings_ = normalised;
      }
      computeAppDirectory();
      computeSettingsDirectory();
      loadDatabasePath();
    }
    emit changed();
    const bool switchedToICloudBackup = result.preferencesWritten && previous != normalised.backupLocation &&
                                        normalised.backupLocation == BackupLocation::iCloud;
    if (switchedToICloudBackup) checkAndShowRestoreDialog(normalised.backupLocation);
    if (result.succeeded()) {
      tell(messages, UserMessageType::success, "Settings saved successfully");
    } else {
      tell(messages, UserMessageType::error, "Failed to save settings: " + result.failureMessage());
    }
  } catch (const std::exception& e) {
    result.preferencesWritten = false;
    result.error = e.what();
    tell(messages, UserMessageType::error, std::string("Failed to save settings: ") + e.what());
  }
  return result;
}

SettingsSaveResult SettingsNotifier::setAiFeaturesEnabled(bool enabled, const MessageSink& messages) {
  SettingsModel copy = settings();
  copy.aiFeaturesEnabled = enabled;
  return saveSettings(copy, messages);
}

void SettingsNotifier::checkAndShowRestoreDialog(BackupLocation location) {
  if (location != BackupLocation::iCloud) return;
  std::function<void(BackupLocation)> prompt;
  {
    std::lock_guard lock(mutex_);
    prompt = restorePrompt_;
  }
  if (!prompt) return;
  try {
    prompt(location);
  } catch (const std::exception& e) {
    getLogger().debug("Could not show restore dialog", e.what());
  }
}

std::string SettingsNotifier::resolveSettingsDirectory(const SettingsModel& settings) {
  if (hasCustomPath(settings)) {
    std::filesystem::create_directories(*settings.customDirectoryPath);
    return *settings.customDirectoryPath;
  }
  return documentsKestrun();
}

std::string SettingsNotifier::appDirectoryFor(const SettingsModel& settings) { return resolveSettingsDirectory(settings); }

void SettingsNotifier::computeAppDirectory() {
  const SettingsModel current = settings();
  std::optional<std::string> folder;
  try {
    folder = appDirectoryFor(current);
    if (current.storageLocation == StorageLocation::custom) validateCustomDirectoryAccess(current);
  } catch (const std::exception& e) {
    getLogger().error("Failed to compute app directory", e.what());
    try {
      folder = documentsKestrun();
    } catch (const std::exception&) {
      folder.reset();
    }
  }
  std::lock_guard lock(mutex_);
  appDirectory_ = folder;
}

void SettingsNotifier::computeSettingsDirectory() {
  const SettingsModel current = settings();
  std::optional<std::string> folder;
  try {
    folder = resolveSettingsDirectory(current);
  } catch (const std::exception& e) {
    getLogger().error("Failed to compute settings directory", e.what());
    folder = appDirectory();
  }
  std::lock_guard lock(mutex_);
  settingsDirectory_ = folder;
}

void SettingsNotifier::validateCustomDirectoryAccess(const SettingsModel& settings) {
  if (!settings.customDirectoryPath || settings.customDirectoryPath->empty()) return;
  const std::string& path = *settings.customDirectoryPath;
  auto& bookmarks = MacOSBookmarkService::instance();
  if (settings.customDirectoryBookmark) {
    if (bookmarks.activateBookmark(*settings.customDirectoryBookmark, path)) {
      if (FileSettingsRepository::validateDirectory(path)) return;
      bookmarks.stopAccessingCurrentResource();
    }
  }
  FileSettingsRepository::validateDirectory(path);
}

void SettingsNotifier::loadDatabasePath() {
  const std::string folder = getKestrunAppDirectory();
  {
    std::lock_guard lock(mutex_);
    databaseDirectory_ = folder.empty() ? std::nullopt : std::optional<std::string>(folder);
  }
  emit changed();
}

void SettingsNotifier::loadAutoUpdatePreference() {
  const bool enabled = AppUpdatePreferences::isAutoCheckEnabled();
  {
    std::lock_guard lock(mutex_);
    autoCheckUpdatesEnabled_ = enabled;
  }
  emit changed();
}

void SettingsNotifier::toggleAutoCheckUpdates(bool enabled, const MessageSink& messages) {
  {
    std::lock_guard lock(mutex_);
    autoCheckUpdatesEnabled_ = enabled;
  }
  emit changed();
  try {
    bool delegated = false;
    try {
      if (auto service = ServiceContainer::instance().find<UpdateCheckService>()) {
        service->setAutoCheckEnabled(enabled);
        delegated = true;
      }
    } catch (const std::exception&) {
      delegated = false;
    }
    if (!delegated) AppUpdatePreferences::setAutoCheckEnabled(enabled);
    tell(messages, UserMessageType::success,
         enabled ? formatKestrunSnackbarMessage("Auto-update Enabled", "The app will automatically check for updates")
                 : formatKestrunSnackbarMessage("Auto-update Disabled", "Automatic update checking is disabled"));
  } catch (const std::exception& e) {
    getLogger().error(std::string("Error toggling auto-update: ") + e.what());
    tell(messages, UserMessageType::error, std::string("Failed to update auto-update setting: ") + e.what());
  }
}

void SettingsNotifier::checkForUpdatesNow(const MessageSink& messages) {
  {
    std::lock_guard lock(mutex_);
    if (isCheckingForUpdates_) return;
    isCheckingForUpdates_ = true;
  }
  emit changed();
  try {
    ServiceContainer::instance().find<UpdateCheckService>()->checkForUpdates();
    tell(messages, UserMessageType::success, "Update Check: Checking for updates...");
  } catch (const std::exception& e) {
    getLogger().error(std::string("Error checking for updates: ") + e.what());
    tell(messages, UserMessageType::error, "Failed to check for updates. Make sure you are running on desktop.");
  }
  {
    std::lock_guard lock(mutex_);
    isCheckingForUpdates_ = false;
  }
  emit changed();
}

void SettingsNotifier::updateDateFormat(const std::string& format,
                                        const std::function<bool(const std::string&)>& themeUpdate,
                                        const MessageSink& messages) {
  try {
    if (!themeUpdate) throw std::runtime_error("No theme state");
    if (themeUpdate(format)) {
      tell(messages, UserMessageType::success, "Date format updated successfully");
    } else {
      tell(messages, UserMessageType::error, "Failed to update date format. Please try again.");
    }
  } catch (const std::exception& e) {
    getLogger().error("Error updating date format in theme", e.what());
    tell(messages, UserMessageType::error, std::string("Failed to update date format: ") + e.what());
  }
}

void SettingsNotifier::deleteAccount(const MessageSink& messages, bool finnish) {
  std::shared_ptr<AccountState> account;
  {
    std::lock_guard lock(mutex_);
    account = account_;
  }
  if (!account) return;
  try {
    account->deleteSelf();
    tell(messages, UserMessageType::success,
         finnish ? "Tilin poistopyyntö on vastaanotettu. Pilvitietojen siivous voi jatkua taustalla."
                 : "Your account deletion request has been accepted. Clean-up of cloud data may continue in the "
                   "background.");
  } catch (const std::exception& e) {
    getLogger().error(std::string("Failed to delete account: ") + e.what());
    tell(messages, UserMessageType::error, "Failed to delete account. Please try again later.");
  }
}

void SettingsNotifier::setAuthNotifier(std::shared_ptr<AccountState> account) {
  std::lock_guard lock(mutex_);
  if (account_ && accountListener_) account_->removeListener(*accountListener_);
  accountListener_.reset();
  account_ = std::move(account);
  if (account_) {
    QPointer<SettingsNotifier> self(this);
    accountListener_ = account_->addListener([self] {
      if (self) emit self->changed();
    });
  }
}

void SettingsNotifier::setRestorePrompt(std::function<void(BackupLocation)> prompt) {
  std::lock_guard lock(mutex_);
  restorePrompt_ = std::move(prompt);
}

void SettingsNotifier::dispose() {
  {
    std::lock_guard lock(mutex_);
    if (account_ && accountListener_) account_->removeListener(*accountListener_);
    accountListener_.reset();
  }
  MacOSBookmarkService::instance().stopAccessingCurrentResource();
}

std::shared_ptr<SettingsNotifier> loadSettingsNotifier() {
  const auto start = std::chrono::steady_clock::now();
  auto& container = ServiceContainer::instance();
  const auto repository = container.find<AbstractSettingsRepository>();
  auto build = [&](const SettingsModel& settings) {
    auto notifier = std::make_shared<SettingsNotifier>(settings, repository);
    notifier->computeAppDirectory();
    notifier->computeSettingsDirectory();
    notifier->loadDatabasePath();
    notifier->loadAutoUpdatePreference();
    return container.put<SettingsNotifier>(notifier);
  };
  auto logTime = [&] {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    getLogger().info("Time taken to load settings: " + std::to_string(ms.count()) + "ms");
  };
  std::shared_ptr<SettingsNotifier> notifier;
  try {
    notifier = build(repository->loadSettings());
  } catch (const std::exception& e) {
    getLogger().error("Failed to load settings", e.what());
    try {
      notifier = build(SettingsModel{});
    } catch (...) {
      logTime();
      throw;
    }
  }
  logTime();
  return notifier;
}

}  // namespace kestrun
