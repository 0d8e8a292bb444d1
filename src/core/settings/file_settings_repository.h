#pragma once
// Keeps the settings record between launches: the JSON text in the preferences under
// namespacedStorageName("app_settings"), the two secrets in the keychain, and a cache of the record.
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/settings/settings_model.h"

namespace kestrun {

class Preferences;
class SecretStore;

// What a save kept. A secret the keychain refused is named in `secretsNotKept`; the rest of the record is
// still saved. Never holds a secret value.
struct SettingsSaveResult {
  bool preferencesWritten = false;
  std::vector<std::string> secretsNotKept;  // "REST server password", "routing API key"
  std::string error;                        // the first error text

  bool succeeded() const { return preferencesWritten && secretsNotKept.empty(); }
  // For the user: what failed, in words; empty on success.
  std::string failureMessage() const;
};

class AbstractSettingsRepository {
 public:
  virtual ~AbstractSettingsRepository() = default;
  virtual SettingsModel loadSettings() = 0;  // never throws
  virtual SettingsSaveResult saveSettings(const SettingsModel& settings) = 0;  // never throws
};

class FileSettingsRepository final : public AbstractSettingsRepository {
 public:
  // Defaults: the shared preferences and the shared keychain.
  explicit FileSettingsRepository(std::shared_ptr<Preferences> preferences = nullptr,
                                  std::shared_ptr<SecretStore> secrets = nullptr);

  SettingsModel loadSettings() override;
  SettingsSaveResult saveSettings(const SettingsModel& settings) override;

  // The folder exists afterwards (created when missing); false when it could not be made.
  static bool validateDirectory(const std::string& path);

  static std::string settingsKey();  // namespacedStorageName("app_settings")
  static constexpr const char* kKeychainService = "kestrun_settings";
  static std::string restPasswordEntry();
  static std::string routingApiKeyEntry();

 private:
  enum class Secret { restPassword, routingApiKey };
  struct LegacySecrets {
    std::optional<std::string> restPassword;
    std::optional<std::string> routingApiKey;
  };
  SettingsSaveResult save(const SettingsModel& settings);

  std::shared_ptr<Preferences> preferences_;
  std::shared_ptr<SecretStore> secrets_;
  std::mutex mutex_;
  std::optional<SettingsModel> cache_;
  // Secrets the keychain could not be read for at load: an absent value must not delete them.
  std::set<Secret> unreadSecrets_;
  // Secrets read from the stored JSON of an earlier version and not yet in the keychain.
  LegacySecrets legacySecrets_;
};

}  // namespace kestrun
