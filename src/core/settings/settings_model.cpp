#include "core/settings/settings_model.h"

#include <functional>
#include <nlohmann/json.hpp>

#include "core/common/text.h"
#include "core/kernel/errors.h"

namespace kestrun {
namespace {

[[noreturn]] void typeError(const std::string& what) { throw FormatError("Type error: " + what); }

const Json* present(const Json& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return nullptr;
  return &*it;
}

bool readBool(const Json& map, const char* key, bool fallback) {
  const Json* v = present(map, key);
  if (!v) return fallback;
  if (!v->is_boolean()) typeError(std::string("\"") + key + "\" must be a boolean");
  return v->get<bool>();
}

std::optional<std::string> readOptionalText(const Json& map, const char* key) {
  const Json* v = present(map, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) typeError(std::string("\"") + key + "\" must be a text");
  return v->get<std::string>();
}

std::optional<DateTime> readDate(const Json& map, const char* key) {
  const auto text = readOptionalText(map, key);
  if (!text) return std::nullopt;
  return DateTime::tryParse(*text);  // a text that does not parse reads as absent
}

const Json& readObject(const Json& map, const char* key) {
  static const Json empty = Json::object();
  const Json* v = present(map, key);
  if (!v) return empty;
  if (!v->is_object()) typeError(std::string("\"") + key + "\" must be an object");
  return *v;
}

std::string enumText(const Json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

Json optionalText(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }
Json optionalDate(const std::optional<DateTime>& v) { return v ? Json(v->toIso8601String()) : Json(nullptr); }
std::string textOrNull(const std::optional<std::string>& v) { return v ? *v : "null"; }
std::string dateOrNull(const std::optional<DateTime>& v) { return v ? v->toString() : "null"; }
std::string flag(bool v) { return v ? "true" : "false"; }

template <class T>
size_t hashOf(const T& v) {
  return std::hash<T>()(v);
}
template <class T>
size_t hashOf(const std::optional<T>& v) {
  return v ? std::hash<T>()(*v) : 0x51ed27;
}

}  // namespace

std::string toText(StorageLocation v) { return enumToString(v); }
std::string toText(ICloudBackupFrequency v) { return enumToString(v); }
std::string toText(BackupLocation v) { return enumToString(v); }
std::optional<StorageLocation> parseStorageLocation(const std::string& t) { return attemptToParseEnum<StorageLocation>(std::string_view(t)); }
std::optional<ICloudBackupFrequency> parseICloudBackupFrequency(const std::string& t) {
  return attemptToParseEnum<ICloudBackupFrequency>(std::string_view(t));
}
std::optional<BackupLocation> parseBackupLocation(const std::string& t) { return attemptToParseEnum<BackupLocation>(std::string_view(t)); }

HttpServerSettings HttpServerSettings::fromMap(const Json& map) {
  HttpServerSettings s;
  s.enabled = readBool(map, "enabled", false);
  if (const Json* port = present(map, "port")) {
    if (!port->is_number_integer()) typeError("\"port\" must be an integer");
    s.port = port->get<int>();
  }
  s.username = readOptionalText(map, "username");
  s.password = readOptionalText(map, "password");
  return s;
}

Json HttpServerSettings::toMap() const {
  Json m = Json::object();
  m["enabled"] = enabled;
  m["port"] = port;
  m["username"] = optionalText(username);
  return m;
}

std::string HttpServerSettings::toString() const {
  return "HttpServerSettings(enabled: " + flag(enabled) + ", port: " + std::to_string(port) +
         ", username: " + textOrNull(username) + ", password: " + (password ? "[HIDDEN]" : "null") + ")";
}

size_t HttpServerSettings::hash() const {
  return hashOf(enabled) ^ hashOf(port) ^ hashOf(username) ^ (hashOf(password) << 1);
}

OpenRouteServiceSettings OpenRouteServiceSettings::fromMap(const Json& map) {
  OpenRouteServiceSettings s;
  s.enabled = readBool(map, "enabled", false);
  s.apiKey = readOptionalText(map, "apiKey").value_or("");
  s.baseUrl = readOptionalText(map, "baseUrl").value_or(kDefaultOpenRouteServiceBaseUrl);
  return s;
}

Json OpenRouteServiceSettings::toMap() const {
  Json m = Json::object();
  m["enabled"] = enabled;
  m["baseUrl"] = baseUrl;
  return m;
}

std::string OpenRouteServiceSettings::toString() const {
  return "OpenRouteServiceSettings(enabled: " + flag(enabled) + ", apiKey: " + (apiKey.empty() ? "" : "[HIDDEN]") +
         ", baseUrl: " + baseUrl + ")";
}

size_t OpenRouteServiceSettings::hash() const { return hashOf(enabled) ^ hashOf(apiKey) ^ (hashOf(baseUrl) << 1); }

SettingsModel SettingsModel::fromMap(const Json& map) {
  if (!map.is_object()) typeError("the settings record must be a JSON object");
  SettingsModel s;
  if (const Json* v = present(map, "storageLocation")) {
    const auto parsed = parseStorageLocation(enumText(*v));
    if (!parsed) typeError("unknown storageLocation \"" + enumText(*v) + "\"");
    s.storageLocation = *parsed;
  }
  s.customDirectoryPath = readOptionalText(map, "customDirectoryPath");
  s.customDirectoryBookmark = readOptionalText(map, "customDirectoryBookmark");
  s.customLLMUrl = readOptionalText(map, "customLLMUrl");
  s.httpServer = HttpServerSettings::fromMap(readObject(map, "httpServer"));
  s.openRouteService = OpenRouteServiceSettings::fromMap(readObject(map, "openRouteService"));
  s.iCloudBackupEnabled = readBool(map, "iCloudBackupEnabled", false);
  if (const Json* v = present(map, "backupFrequency")) {
    const auto parsed = parseICloudBackupFrequency(enumText(*v));
    if (!parsed) typeError("unknown backupFrequency \"" + enumText(*v) + "\"");
    s.backupFrequency = *parsed;
  }
  s.lastICloudBackup = readDate(map, "lastICloudBackup");
  s.lastICloudRestore = readDate(map, "lastICloudRestore");
  if (const Json* v = present(map, "backupLocation"))
    s.backupLocation = parseBackupLocation(enumText(*v)).value_or(BackupLocation::none);
  s.lastCloudBackup = readDate(map, "lastCloudBackup");
  s.hasSeenWelcomeDialog = readBool(map, "hasSeenWelcomeDialog", false);
  s.allowAiToolCallsByDefault = readBool(map, "allowAiToolCallsByDefault", false);
  s.aiFeaturesEnabled = readBool(map, "aiFeaturesEnabled", true);
  s.localAgent = LocalAgentSettings::fromMap(readObject(map, "localAgent"));
  return s;
}

SettingsModel SettingsModel::fromJson(const std::string& text) {
  Json decoded;
  try {
    decoded = Json::parse(text);
  } catch (const nlohmann::json::exception&) {
    // The text may hold legacy secrets: never echo it.
    throw FormatError("The settings text is not valid JSON");
  }
  return fromMap(decoded);
}

Json SettingsModel::toMap() const {
  Json m = Json::object();
  m["storageLocation"] = toText(storageLocation);
  m["customDirectoryPath"] = optionalText(customDirectoryPath);
  m["customDirectoryBookmark"] = optionalText(customDirectoryBookmark);
  m["customLLMUrl"] = optionalText(customLLMUrl);
  m["httpServer"] = httpServer.toMap();
  m["openRouteService"] = openRouteService.toMap();
  m["iCloudBackupEnabled"] = iCloudBackupEnabled;
  m["backupFrequency"] = toText(backupFrequency);
  m["lastICloudBackup"] = optionalDate(lastICloudBackup);
  m["lastICloudRestore"] = optionalDate(lastICloudRestore);
  m["backupLocation"] = toText(backupLocation);
  m["lastCloudBackup"] = optionalDate(lastCloudBackup);
  m["hasSeenWelcomeDialog"] = hasSeenWelcomeDialog;
  m["allowAiToolCallsByDefault"] = allowAiToolCallsByDefault;
  m["aiFeaturesEnabled"] = aiFeaturesEnabled;
  m["localAgent"] = localAgent.toMap();
  return m;
}

std::string SettingsModel::toJson() const { return toMap().dump(); }

SettingsModel SettingsModel::normalizedCloudLocationSettings() const {
  const BackupLocation wanted =
      storageLocation == StorageLocation::iCloudDrive ? BackupLocation::iCloud : BackupLocation::none;
  if (backupLocation == wanted) return *this;
  SettingsModel copy = *this;
  copy.backupLocation = wanted;
  return copy;
}

bool SettingsModel::hasCustomApiConfigured() const {
  if (localAgent.enabled && (localAgent.provider == LocalAgentProviderType::anthropic ||
                             localAgent.provider == LocalAgentProviderType::openAICompatible))
    return true;
  return customLLMUrl && !trimmed(*customLLMUrl).empty();
}

Json SettingsModel::toAiSettingsMap() const {
  Json m = Json::object();
  m["aiFeaturesEnabled"] = aiFeaturesEnabled;
  m["allowAiToolCallsByDefault"] = allowAiToolCallsByDefault;
  m["customLLMUrl"] = optionalText(customLLMUrl);
  m["localAgent"] = localAgent.toMap();
  return m;
}

std::string SettingsModel::toAiSettingsJson() const { return toAiSettingsMap().dump(2); }

std::string SettingsModel::toString() const {
  return "SettingsModel(storageLocation: " + toText(storageLocation) +
         ", customDirectoryPath: " + textOrNull(customDirectoryPath) +
         ", customDirectoryBookmark: " + (customDirectoryBookmark ? "[BOOKMARK_DATA]" : "null") +
         ", customLLMUrl: " + textOrNull(customLLMUrl) + ", httpServer: " + httpServer.toString() +
         ", openRouteService: " + openRouteService.toString() + ", iCloudBackupEnabled: " + flag(iCloudBackupEnabled) +
         ", backupFrequency: " + toText(backupFrequency) + ", lastICloudBackup: " + dateOrNull(lastICloudBackup) +
         ", lastICloudRestore: " + dateOrNull(lastICloudRestore) + ", backupLocation: " + toText(backupLocation) +
         ", lastCloudBackup: " + dateOrNull(lastCloudBackup) + ", hasSeenWelcomeDialog: " + flag(hasSeenWelcomeDialog) +
         ", allowAiToolCallsByDefault: " + flag(allowAiToolCallsByDefault) +
         ", aiFeaturesEnabled: " + flag(aiFeaturesEnabled) + ", localAgent: " + localAgent.toString() + ")";
}

size_t SettingsModel::hash() const {
  return hashOf(static_cast<int>(storageLocation)) ^ (hashOf(customDirectoryPath) << 1) ^
         (hashOf(customDirectoryBookmark) << 2) ^ (hashOf(customLLMUrl) << 3) ^ httpServer.hash() ^
         (openRouteService.hash() << 1) ^ hashOf(iCloudBackupEnabled) ^
         (hashOf(static_cast<int>(backupFrequency)) << 4) ^ hashOf(lastICloudBackup) ^
         (hashOf(lastICloudRestore) << 1) ^ (hashOf(static_cast<int>(backupLocation)) << 5) ^
         (hashOf(lastCloudBackup) << 2) ^ (hashOf(hasSeenWelcomeDialog) << 6) ^
         (hashOf(allowAiToolCallsByDefault) << 7) ^ (hashOf(aiFeaturesEnabled) << 8) ^ localAgent.hash();
}

}  // namespace kestrun
