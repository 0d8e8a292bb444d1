#pragma once
// One backup set in iCloud Drive: its file names, the metadata file (also the last-applied record) and the
// sync manifest, with their exact JSON; the streamed file checksum.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/kernel/date_time.h"

namespace kestrun {

struct ICloudBackupMetadata {
  std::string deviceId;
  DateTime timestamp;  // local
  std::string dbChecksum;
  int64_t dbSizeBytes = 0;
  int schemaVersion = 0;
  std::optional<std::string> deviceName;
  bool hasDuckDB = false;
  std::optional<std::string> duckDbChecksum;
  std::optional<int64_t> duckDbSizeBytes;

  bool operator==(const ICloudBackupMetadata&) const = default;

  std::string toJsonString() const;
  // Throws FormatError for a missing key, a wrong type or an unparsable timestamp.
  static ICloudBackupMetadata fromJsonString(const std::string& text);
  std::string toString() const;
};

struct ICloudSyncDomainManifest {
  std::string name;
  std::string version;
  std::string hash;
  std::optional<DateTime> updatedAt;
  int64_t recordCount = 0;
  std::string metadataJson;  // a JSON object's text; empty or "{}" = no statistics
};

struct ICloudTimeseriesChunkManifest {
  std::string id;
  std::string tableName;
  std::optional<DateTime> rangeStart;
  std::optional<DateTime> rangeEnd;
  int64_t recordCount = 0;
  std::string hash;
  std::string metadataJson;
};

struct ICloudSyncManifest {
  int manifestVersion = 1;
  DateTime generatedAt;  // UTC
  std::string deviceId;
  int sqliteSchemaVersion = 0;
  std::optional<int> duckDbSchemaVersion;
  std::vector<ICloudSyncDomainManifest> domains;  // in map order, keyed by name
  std::vector<ICloudTimeseriesChunkManifest> timeseriesChunks;

  std::string toJsonString() const;
};

// "kestrun_backup_yyyy-MM-dd_HHmmss.sqlite" in local wall-clock time, and the three sibling names.
std::string backupSqliteFileName(const DateTime& timestamp);
std::string backupDuckDbFileName(const DateTime& timestamp);
std::string backupMetadataFileName(const DateTime& timestamp);
std::string backupSyncManifestFileName(const DateTime& timestamp);

// SHA-256 of the whole file as 64 lowercase hex digits, read in chunks of at most 1 MB. Logs and rethrows.
std::string calculateFileChecksum(const std::string& path);

// The two records have the same set identity (device, timestamp, checksums and sizes).
bool isSameBackupIdentity(const ICloudBackupMetadata& a, const ICloudBackupMetadata& c);

}  // namespace kestrun
