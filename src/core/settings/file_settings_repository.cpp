#include "core/settings/file_settings_repository.h"

#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/config/kestrun_config.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/preferences.h"
#include "core/settings/secret_store.h"

namespace kestrun {
namespace {

const char* secretLabel(bool restPassword) { return restPassword ? "REST server password" : "routing API key"; }

std::string permissionsText(const QFileInfo& info) {
  const auto p = info.permissions();
  std::string text;
  text += (p & QFileDevice::ReadOwner) ? 'r' : '-';
  text += (p & QFileDevice::WriteOwner) ? 'w' : '-';
  text += (p & QFileDevice::ExeOwner) ? 'x' : '-';
  text += (p & QFileDevice::ReadGroup) ? 'r' : '-';
  text += (p & QFileDevice::WriteGroup) ? 'w' : '-';
  text += (p & QFileDevice::ExeGroup) ? 'x' : '-';
  text += (p & QFileDevice::ReadOther) ? 'r' : '-';
  text += (p & QFileDevice::WriteOther) ? 'w' : '-';
  text += (p & QFileDevice::ExeOther) ? 'x' : '-';
  return text + " " + info.owner().toStdString() + " " + info.absoluteFilePath().toStdString();
}

}  // namespace

std::string SettingsSaveResult::failureMessage() const {
  if (succeeded()) return {};
  std::string message;
  if (!preferencesWritten) message = "the settings could not be written";
  if (!secretsNotKept.empty()) {
    if (!message.empty()) message += "; ";
    message += "not stored in the keychain: ";
    for (size_t i = 0; i < secretsNotKept.size(); ++i) message += (i ? ", " : "") + secretsNotKept[i];
  }
  if (!error.empty()) message += " (" + error + ")";
  return message;
}

FileSettingsRepository::FileSettingsRepository(std::shared_ptr<Preferences> preferences,
                                               std::shared_ptr<SecretStore> secrets)
    : preferences_(preferences ? std::move(preferences) : Preferences::shared()),
      secrets_(secrets ? std::move(secrets) : SecretStore::shared()) {}

std::string FileSettingsRepository::settingsKey() { return namespacedStorageName("app_settings"); }
std::string FileSettingsRepository::restPasswordEntry() { return namespacedStorageName("http_server_password"); }
std::string FileSettingsRepository::routingApiKeyEntry() {
  return namespacedStorageName("open_route_service_api_key");
}

SettingsModel FileSettingsRepository::loadSettings() {
  {
    std::lock_guard lock(mutex_);
    if (cache_) return *cache_;
  }
  std::optional<std::string> stored;
  try {
    stored = preferences_->getString(settingsKey());
  } catch (const std::exception& e) {
    getLogger().error(std::string("Error loading settings: ") + e.what());
    std::lock_guard lock(mutex_);
    cache_ = SettingsModel{};
    return *cache_;
  }
  if (!stored) {
    const SettingsModel defaults;
    save(defaults);
    std::lock_guard lock(mutex_);
    if (!cache_) cache_ = defaults;
    return *cache_;
  }
  try {
    SettingsModel settings = SettingsModel::fromJson(*stored);
    const LegacySecrets legacy{settings.httpServer.password,
                               settings.openRouteService.apiKey.empty()
                                   ? std::nullopt
                                   : std::optional<std::string>(settings.openRouteService.apiKey)};
    std::set<Secret> unread;
    const SecretRead password = secrets_->read(kKeychainService, restPasswordEntry());
    if (password.found()) {
      settings.httpServer.password = password.value;
    } else if (password.status == SecretReadStatus::unavailable) {
      unread.insert(Secret::restPassword);
    }
    const SecretRead apiKey = secrets_->read(kKeychainService, routingApiKeyEntry());
    if (apiKey.found()) {
      settings.openRouteService.apiKey = apiKey.value;
    } else if (apiKey.status == SecretReadStatus::unavailable) {
      unread.insert(Secret::routingApiKey);
    }
    settings = settings.normalizedCloudLocationSettings();
    {
      std::lock_guard lock(mutex_);
      unreadSecrets_ = unread;
      legacySecrets_ = legacy;
      cache_ = settings;
    }
    // Stores the normalised text and moves secrets still found in the JSON into the keychain.
    save(settings);
    return settings;
  } catch (const std::exception& e) {
    // The message never carries the stored text, which may hold legacy secrets.
    getLogger().error(std::string("Error loading settings: ") + e.what());
    std::lock_guard lock(mutex_);
    cache_ = SettingsModel{};
    return *cache_;
  }
}

SettingsSaveResult FileSettingsRepository::saveSettings(const SettingsModel& settings) { return save(settings); }

SettingsSaveResult FileSettingsRepository::save(const SettingsModel& input) {
  SettingsSaveResult result;
  const SettingsModel settings = input.normalizedCloudLocationSettings();
  std::set<Secret> unread;
  LegacySecrets legacy;
  {
    std::lock_guard lock(mutex_);
    unread = unreadSecrets_;
    legacy = legacySecrets_;
  }
  Json map = settings.toMap();

  // Secrets first; a refused one is reported and the rest of the record is still saved.
  auto keepSecret = [&](Secret which, const std::optional<std::string>& value, std::optional<std::string>& legacyValue,
                        Json& object, const char* jsonKey) {
    const bool rest = which == Secret::restPassword;
    try {
      if (value && !value->empty()) {
        secrets_->write(kKeychainService, rest ? restPasswordEntry() : routingApiKeyEntry(), *value);
        unread.erase(which);
        legacyValue.reset();  // the keychain has it now: the preferences may drop it
      } else if (!unread.count(which)) {
        // Only what could be read may be deleted: an unreadable keychain must not lose the secret.
        secrets_->remove(kKeychainService, rest ? restPasswordEntry() : routingApiKeyEntry());
        legacyValue.reset();
      }
    } catch (const std::exception& e) {
      result.secretsNotKept.push_back(secretLabel(rest));
      if (result.error.empty()) result.error = e.what();
      // A secret found in the stored JSON of an earlier version stays there until the keychain has it.
      if (legacyValue && value == legacyValue) {
        object[jsonKey] = *legacyValue;
      } else {
        legacyValue.reset();
      }
    }
  };
  keepSecret(Secret::restPassword, settings.httpServer.password, legacy.restPassword, map["httpServer"], "password");
  keepSecret(Secret::routingApiKey,
             settings.openRouteService.apiKey.empty() ? std::nullopt
                                                      : std::optional<std::string>(settings.openRouteService.apiKey),
             legacy.routingApiKey, map["openRouteService"], "apiKey");

  try {
    preferences_->setString(settingsKey(), map.dump());
    result.preferencesWritten = true;
    std::lock_guard lock(mutex_);
    cache_ = settings;
    unreadSecrets_ = unread;
    legacySecrets_ = legacy;
  } catch (const std::exception& e) {
    result.error = e.what();
    getLogger().error(std::string("Error saving settings: ") + e.what());
    return result;
  }
  if (!result.secretsNotKept.empty())
    getLogger().error("Error saving settings: " + result.failureMessage());
  return result;
}

bool FileSettingsRepository::validateDirectory(const std::string& path) {
  try {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
      getLogger().debug("Directory does not exist, attempting to create: " + path);
      std::filesystem::create_directories(path);
    }
    getLogger().debug("Directory permissions: " + permissionsText(QFileInfo(QString::fromStdString(path))));
    return true;
  } catch (const std::exception& e) {
    getLogger().error(std::string("Error validating directory: ") + e.what());
    return false;
  }
}

}  // namespace kestrun
