#pragma once
// The settings state: the current settings record, the folders derived from it, the account link and the
// update-check preference. Every user change of settings goes through saveSettings. Thread-safe reads.
#include <QObject>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/settings/file_settings_repository.h"
#include "core/settings/settings_model.h"
#include "core/settings/user_message.h"

namespace kestrun {

class AccountState;
struct KestrunUserInfo;

class SettingsNotifier : public QObject {
  Q_OBJECT
 public:
  SettingsNotifier(const SettingsModel& settings, std::shared_ptr<AbstractSettingsRepository> repository,
                   QObject* parent = nullptr);
  ~SettingsNotifier() override;

  SettingsModel settings() const;
  std::optional<std::string> appDirectory() const;
  std::optional<std::string> settingsDirectory() const;
  // The data folder in which "kestrun.sqlite" lies, as loadDatabasePath last resolved it.
  std::optional<std::string> databaseDirectory() const;
  bool autoCheckUpdatesEnabled() const;
  bool isCheckingForUpdates() const;
  std::optional<KestrunUserInfo> currentUser() const;

  // Replaces the record in memory only (normalised); an equal record changes nothing.
  void updateSettings(const SettingsModel& settings);

  // Persists, recomputes the folders and tells the user. A save the store could not complete is reported
  // as a failure naming what was not kept, never as a success.
  SettingsSaveResult saveSettings(const SettingsModel& settings, const MessageSink& messages = {});
  SettingsSaveResult setAiFeaturesEnabled(bool enabled, const MessageSink& messages = {});

  void computeAppDirectory();
  void computeSettingsDirectory();
  void loadDatabasePath();
  void loadAutoUpdatePreference();

  void toggleAutoCheckUpdates(bool enabled, const MessageSink& messages = {});
  void checkForUpdatesNow(const MessageSink& messages = {});
  // The date format lives in the active theme; `themeUpdate` is the theme state's update (false: refused).
  void updateDateFormat(const std::string& format, const std::function<bool(const std::string&)>& themeUpdate,
                        const MessageSink& messages = {});
  void deleteAccount(const MessageSink& messages = {}, bool finnish = false);

  void setAuthNotifier(std::shared_ptr<AccountState> account);
  // Offers the restore of the latest cloud backup; the UI runs it after the current frame.
  void setRestorePrompt(std::function<void(BackupLocation)> prompt);
  void dispose();

  // The settings state's own folder rule: the custom folder itself (created), else documents + "/kestrun".
  // Throws on failure.
  static std::string resolveSettingsDirectory(const SettingsModel& settings);

 signals:
  void changed();

 private:
  static std::string appDirectoryFor(const SettingsModel& settings);
  void validateCustomDirectoryAccess(const SettingsModel& settings);
  void checkAndShowRestoreDialog(BackupLocation location);

  mutable std::mutex mutex_;
  SettingsModel settings_;
  std::shared_ptr<AbstractSettingsRepository> repository_;
  std::optional<std::string> appDirectory_;
  std::optional<std::string> settingsDirectory_;
  std::optional<std::string> databaseDirectory_;
  bool autoCheckUpdatesEnabled_ = false;
  bool isCheckingForUpdates_ = false;
  std::shared_ptr<AccountState> account_;
  std::optional<int> accountListener_;
  std::function<void(BackupLocation)> restorePrompt_;
};

// Loads the record through the registered AbstractSettingsRepository, builds the settings state, computes
// its folders and preferences and registers it; falls back to the default record once.
std::shared_ptr<SettingsNotifier> loadSettingsNotifier();

}  // namespace kestrun
