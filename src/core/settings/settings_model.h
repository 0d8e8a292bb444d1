#pragma once
// The application settings record. Persisted as one JSON text under the preference "app_settings"
// (see FileSettingsRepository); the two secrets are fields here but never part of the JSON.
#include <cstddef>
#include <optional>
#include <string>

#include "core/agent_settings/local_agent_settings.h"
#include "core/common/enum_names.h"
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {

enum class StorageLocation { defaultLocation, custom, iCloudDrive };
enum class ICloudBackupFrequency { afterSync, onAppClose, manual, daily };
enum class BackupLocation { none, iCloud };

KESTRUN_ENUM_NAMES(StorageLocation, "defaultLocation", "custom", "iCloudDrive");
KESTRUN_ENUM_NAMES(ICloudBackupFrequency, "afterSync", "onAppClose", "manual", "daily");
KESTRUN_ENUM_NAMES(BackupLocation, "none", "iCloud");

// Text forms as stored: type name, a point and the value name ("StorageLocation.custom").
std::string toText(StorageLocation v);
std::string toText(ICloudBackupFrequency v);
std::string toText(BackupLocation v);
// The whole text form, or the part after the last point as the value name; nullopt for anything else.
std::optional<StorageLocation> parseStorageLocation(const std::string& text);
std::optional<ICloudBackupFrequency> parseICloudBackupFrequency(const std::string& text);
std::optional<BackupLocation> parseBackupLocation(const std::string& text);

inline constexpr int kDefaultHttpServerPort = 19001;
inline constexpr const char* kDefaultOpenRouteServiceBaseUrl = "https://api.openrouteservice.org";

struct HttpServerSettings {
  bool enabled = false;
  int port = kDefaultHttpServerPort;
  std::optional<std::string> username;
  std::optional<std::string> password;  // secret: keychain only

  static HttpServerSettings fromMap(const Json& map);  // throws FormatError on a wrongly typed value
  Json toMap() const;                                  // without the password
  std::string toString() const;
  bool operator==(const HttpServerSettings&) const = default;
  size_t hash() const;
};

struct OpenRouteServiceSettings {
  bool enabled = false;
  std::string apiKey;  // secret: keychain only
  std::string baseUrl = kDefaultOpenRouteServiceBaseUrl;

  static OpenRouteServiceSettings fromMap(const Json& map);
  Json toMap() const;  // without the key
  std::string toString() const;
  bool operator==(const OpenRouteServiceSettings&) const = default;
  size_t hash() const;
};

struct SettingsModel {
  StorageLocation storageLocation = StorageLocation::defaultLocation;
  std::optional<std::string> customDirectoryPath;
  std::optional<std::string> customDirectoryBookmark;
  std::optional<std::string> customLLMUrl;
  HttpServerSettings httpServer;
  OpenRouteServiceSettings openRouteService;
  bool iCloudBackupEnabled = false;
  ICloudBackupFrequency backupFrequency = ICloudBackupFrequency::afterSync;
  std::optional<DateTime> lastICloudBackup;
  std::optional<DateTime> lastICloudRestore;
  BackupLocation backupLocation = BackupLocation::none;
  std::optional<DateTime> lastCloudBackup;
  bool hasSeenWelcomeDialog = false;
  bool allowAiToolCallsByDefault = false;
  bool aiFeaturesEnabled = true;
  LocalAgentSettings localAgent;

  // A missing or null key takes its default; any unreadable value throws FormatError, except an unknown
  // backupLocation (none) and an unparsable date text (absent). Does not normalise.
  static SettingsModel fromMap(const Json& map);
  static SettingsModel fromJson(const std::string& text);  // the text must be a JSON object
  Json toMap() const;  // 16 keys in order; no secrets
  std::string toJson() const;

  // backupLocation follows storageLocation: iCloud for iCloudDrive, none otherwise.
  SettingsModel normalizedCloudLocationSettings() const;
  bool hasCustomApiConfigured() const;
  Json toAiSettingsMap() const;
  std::string toAiSettingsJson() const;  // indented by two spaces

  std::string toString() const;  // secrets and bookmark data masked
  bool operator==(const SettingsModel&) const = default;
  size_t hash() const;
};

}  // namespace kestrun
