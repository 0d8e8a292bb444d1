#include "core/data/icloud_backup/icloud_backup_metadata.h"

#include <QFile>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/common/file_hash.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {

namespace {

using OJson = nlohmann::ordered_json;

std::string dumpCompact(const OJson& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

OJson metadataObject(const std::string& text) {
  if (text.empty() || text == "{}") return OJson::object();
  return OJson::parse(text);
}

std::string stemFor(const DateTime& timestamp) {
  const DateTime t = timestamp.toLocal();
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "kestrun_backup_%04d-%02d-%02d_%02d%02d%02d", t.year(), t.month(), t.day(),
                t.hour(), t.minute(), t.second());
  return buffer;
}

}  // namespace

std::string ICloudBackupMetadata::toJsonString() const {
  OJson j;
  j["deviceId"] = deviceId;
  j["timestamp"] = timestamp.toLocal().toIso8601String();
  j["dbChecksum"] = dbChecksum;
  j["dbSizeBytes"] = dbSizeBytes;
  j["schemaVersion"] = schemaVersion;
  if (deviceName) j["deviceName"] = *deviceName;
  j["hasDuckDB"] = hasDuckDB;
  if (duckDbChecksum) j["duckDbChecksum"] = *duckDbChecksum;
  if (duckDbSizeBytes) j["duckDbSizeBytes"] = *duckDbSizeBytes;
  return dumpCompact(j);
}

ICloudBackupMetadata ICloudBackupMetadata::fromJsonString(const std::string& text) {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const std::exception& e) {
    throw FormatError(std::string("Invalid backup metadata JSON: ") + e.what());
  }
  if (!j.is_object()) throw FormatError("Backup metadata is not a JSON object");
  auto str = [&](const char* key) {
    if (!j.contains(key) || !j[key].is_string()) throw FormatError(std::string("Missing or invalid ") + key);
    return j[key].get<std::string>();
  };
  auto integer = [&](const char* key) {
    if (!j.contains(key) || !j[key].is_number_integer()) throw FormatError(std::string("Missing or invalid ") + key);
    return j[key].get<int64_t>();
  };
  auto optional = [&](const char* key) { return j.contains(key) && !j[key].is_null(); };
  ICloudBackupMetadata m;
  m.deviceId = str("deviceId");
  m.timestamp = DateTime::parse(str("timestamp"));
  m.dbChecksum = str("dbChecksum");
  m.dbSizeBytes = integer("dbSizeBytes");
  m.schemaVersion = static_cast<int>(integer("schemaVersion"));
  if (optional("deviceName")) m.deviceName = str("deviceName");
  if (optional("hasDuckDB")) {
    if (!j["hasDuckDB"].is_boolean()) throw FormatError("Invalid hasDuckDB");
    m.hasDuckDB = j["hasDuckDB"].get<bool>();
  }
  if (optional("duckDbChecksum")) m.duckDbChecksum = str("duckDbChecksum");
  if (optional("duckDbSizeBytes")) m.duckDbSizeBytes = integer("duckDbSizeBytes");
  return m;
}

std::string ICloudBackupMetadata::toString() const {
  auto opt = [](const auto& v) {
    if (!v) return std::string("null");
    if constexpr (std::is_same_v<std::decay_t<decltype(*v)>, std::string>) return *v;
    else return std::to_string(*v);
  };
  return "ICloudBackupMetadata(deviceId: " + deviceId + ", timestamp: " + timestamp.toIso8601String() +
         ", dbChecksum: " + dbChecksum + ", dbSizeBytes: " + std::to_string(dbSizeBytes) +
         ", schemaVersion: " + std::to_string(schemaVersion) + ", deviceName: " + opt(deviceName) +
         ", hasDuckDB: " + (hasDuckDB ? "true" : "false") + ", duckDbSizeBytes: " + opt(duckDbSizeBytes) + ")";
}

std::string ICloudSyncManifest::toJsonString() const {
  OJson j;
  j["manifestVersion"] = manifestVersion;
  j["generatedAt"] = generatedAt.toUtc().toIso8601String();
  j["deviceId"] = deviceId;
  j["sqliteSchemaVersion"] = sqliteSchemaVersion;
  if (duckDbSchemaVersion) j["duckDbSchemaVersion"] = *duckDbSchemaVersion;
  OJson domainsJson = OJson::object();
  for (const auto& d : domains) {
    OJson o;
    o["name"] = d.name;
    o["version"] = d.version;
    o["hash"] = d.hash;
    if (d.updatedAt) o["updatedAt"] = d.updatedAt->toUtc().toIso8601String();
    o["recordCount"] = d.recordCount;
    OJson meta = metadataObject(d.metadataJson);
    if (!meta.empty()) o["metadata"] = std::move(meta);
    domainsJson[d.name] = std::move(o);
  }
  j["domains"] = std::move(domainsJson);
  OJson chunks = OJson::array();
  for (const auto& c : timeseriesChunks) {
    OJson o;
    o["id"] = c.id;
    o["tableName"] = c.tableName;
    if (c.rangeStart) o["rangeStart"] = c.rangeStart->toUtc().toIso8601String();
    if (c.rangeEnd) o["rangeEnd"] = c.rangeEnd->toUtc().toIso8601String();
    o["recordCount"] = c.recordCount;
    o["hash"] = c.hash;
    OJson meta = metadataObject(c.metadataJson);
    if (!meta.empty()) o["metadata"] = std::move(meta);
    chunks.push_back(std::move(o));
  }
  j["timeseriesChunks"] = std::move(chunks);
  return dumpCompact(j);
}

std::string backupSqliteFileName(const DateTime& timestamp) { return stemFor(timestamp) + ".sqlite"; }
std::string backupDuckDbFileName(const DateTime& timestamp) { return stemFor(timestamp) + ".duckdb"; }
std::string backupMetadataFileName(const DateTime& timestamp) { return stemFor(timestamp) + ".meta.json"; }
std::string backupSyncManifestFileName(const DateTime& timestamp) {
  return stemFor(timestamp) + ".sync_manifest.json";
}

std::string calculateFileChecksum(const std::string& path) {
  try {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) throw StateError("Cannot open " + path + ": " + file.errorString().toStdString());
    const auto digest = sha256HexOf(file);
    if (!digest) throw StateError("Cannot read " + path + ": " + file.errorString().toStdString());
    return *digest;
  } catch (const std::exception& e) {
    getLogger().error("Error calculating checksum", e.what());
    throw;
  }
}

bool isSameBackupIdentity(const ICloudBackupMetadata& a, const ICloudBackupMetadata& c) {
  return a.deviceId == c.deviceId && a.timestamp == c.timestamp && a.dbChecksum == c.dbChecksum &&
         a.dbSizeBytes == c.dbSizeBytes && a.hasDuckDB == c.hasDuckDB && a.duckDbChecksum == c.duckDbChecksum &&
         a.duckDbSizeBytes == c.duckDbSizeBytes;
}

}  // namespace kestrun
