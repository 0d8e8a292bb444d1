#pragma once
// Whether the newest iCloud backup set is newer than the local database, and if so putting it in place.
// Runs at launch before the stores open and as the preflight of every backup.
#include <functional>
#include <optional>
#include <string>

#include "core/data/icloud_backup/icloud_backup_metadata.h"

namespace kestrun {

struct LocalFileMetadata {
  DateTime timestamp;  // the later of the database file's and its "-wal" file's modification times
  int64_t sizeBytes = 0;
  std::string toString() const;
};

struct ResolvedICloudBackupFiles {
  std::string sqliteFile;
  std::optional<std::string> duckDbFile;
};

class ICloudBackupRepository {
 public:
  virtual ~ICloudBackupRepository() = default;
  virtual bool isICloudAvailable() = 0;
  virtual std::optional<ICloudBackupMetadata> getLatestBackupMetadata() = 0;
  // Throws when the set's SQLite file cannot be found.
  virtual ResolvedICloudBackupFiles resolveBackupFiles(const ICloudBackupMetadata& metadata) = 0;
};

class LocalDatabaseMetadataReader {
 public:
  virtual ~LocalDatabaseMetadataReader() = default;
  virtual std::optional<LocalFileMetadata> getLocalFileMetadata() = 0;
  virtual std::optional<ICloudBackupMetadata> getLocalDatabaseMetadata() = 0;
};

class LocalBackupManifestStore {
 public:
  virtual ~LocalBackupManifestStore() = default;
  virtual std::optional<ICloudBackupMetadata> loadLastAppliedBackupMetadata() = 0;
  virtual void saveLastAppliedBackupMetadata(const ICloudBackupMetadata& metadata) = 0;
};

struct RestoreICloudBackupOnLaunchResult {
  bool restored = false;
  std::string reason;
  std::optional<ICloudBackupMetadata> metadata;
};

class RestoreICloudBackupOnLaunchUseCase {
 public:
  using Restore = std::function<bool(const ICloudBackupMetadata&)>;
  RestoreICloudBackupOnLaunchUseCase(ICloudBackupRepository& repository, LocalDatabaseMetadataReader& reader,
                                     LocalBackupManifestStore& manifestStore, Restore restore);
  // Nothing when the decision itself failed (logged); the local files are then left as they are.
  std::optional<RestoreICloudBackupOnLaunchResult> call();

 private:
  RestoreICloudBackupOnLaunchResult decide();
  ICloudBackupRepository& repository_;
  LocalDatabaseMetadataReader& reader_;
  LocalBackupManifestStore& manifestStore_;
  Restore restore_;
};

}  // namespace kestrun
