#pragma once
// The one owner of the backup feature's work in iCloud Drive: availability (cached), the one-time move of
// the legacy backup folder, the listing of sets, the local database description, the last-applied record
// and the restore with its launch entry points.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/icloud_backup/restore_icloud_backup_on_launch_use_case.h"

namespace kestrun {

class Preferences;
class RestoreFileSystem;
class DatabaseConnectionCoordinator;

inline constexpr const char* kICloudBackupDirMigratedKey = "icloud_backup_dir_migrated_v1";
inline constexpr const char* kLastAppliedBackupMetadataKey = "icloud_last_applied_backup_metadata_v1";

class ICloudBackupService {
 public:
  struct Dependencies {
    std::function<std::string()> dataFolder;                 // default: the app's data folder
    std::function<std::shared_ptr<Preferences>()> preferences;  // default: the app's preferences
    std::function<std::optional<std::string>()> machineId;   // default: QSysInfo::machineUniqueId
    std::function<std::optional<std::string>()> machineName;  // default: QSysInfo::machineHostName
    std::function<std::unique_ptr<DatabaseConnectionCoordinator>()> connections;  // default: service container
    RestoreFileSystem* files = nullptr;                      // default: the real file system
  };

  ICloudBackupService();
  explicit ICloudBackupService(Dependencies deps);
  ~ICloudBackupService();
  static ICloudBackupService& instance();

  bool isICloudAvailable();
  void ensureMigrationComplete();
  std::vector<ICloudBackupMetadata> listBackups();
  std::optional<ICloudBackupMetadata> getLatestBackupMetadata();
  std::string getDeviceId();
  std::optional<std::string> getDeviceName();

  std::string localSqlitePath();
  std::string localDuckDbPath();
  std::optional<LocalFileMetadata> getLocalFileMetadata();
  std::optional<ICloudBackupMetadata> getLocalDatabaseMetadata();
  std::optional<ICloudBackupMetadata> loadLastAppliedBackupMetadata();
  void saveLastAppliedBackupMetadata(const ICloudBackupMetadata& metadata);
  ResolvedICloudBackupFiles resolveBackupFiles(const ICloudBackupMetadata& metadata);

  bool restoreBackup(const ICloudBackupMetadata& metadata, bool reinitializeAfterRestore = true);
  std::optional<RestoreICloudBackupOnLaunchResult> restoreFromiCloudIfNewerWithResult();
  bool restoreFromiCloudIfNewer();

  // Called after a restore replaced the files of stores that were open in this session; services built
  // at start-up still hold the closed database, so the app shell rebuilds the app (soft restart).
  void setRestoredInRunningSessionHook(std::function<void()> hook);

 private:
  std::shared_ptr<Preferences> preferences() const;
  bool migratedFlag() const;
  void appendSetsIn(const std::string& folder, std::vector<ICloudBackupMetadata>& out);

  Dependencies deps_;
  std::optional<bool> availability_;
  std::optional<bool> migrationDone_;
  std::function<void()> restoredInRunningSession_;
};

}  // namespace kestrun
