#include "core/data/icloud_backup/restore_icloud_backup_on_launch_use_case.h"

#include "core/logging/kestrun_logger.h"

namespace kestrun {

std::string LocalFileMetadata::toString() const {
  return "LocalFileMetadata(timestamp: " + timestamp.toIso8601String() + ", sizeBytes: " + std::to_string(sizeBytes) +
         ")";
}

RestoreICloudBackupOnLaunchUseCase::RestoreICloudBackupOnLaunchUseCase(ICloudBackupRepository& repository,
                                                                       LocalDatabaseMetadataReader& reader,
                                                                       LocalBackupManifestStore& manifestStore,
                                                                       Restore restore)
    : repository_(repository), reader_(reader), manifestStore_(manifestStore), restore_(std::move(restore)) {}

std::optional<RestoreICloudBackupOnLaunchResult> RestoreICloudBackupOnLaunchUseCase::call() {
  try {
    return decide();
  } catch (const std::exception& e) {
    getLogger().error("Error checking for newer backup", e.what());
  } catch (...) {
    getLogger().error("Error checking for newer backup", "unknown error");
  }
  return std::nullopt;
}

RestoreICloudBackupOnLaunchResult RestoreICloudBackupOnLaunchUseCase::decide() {
  Logger& log = getLogger();
  log.info("Checking for newer iCloud backup...");
  if (!repository_.isICloudAvailable()) {
    log.info("iCloud not available, using local database");
    return {false, "icloud-unavailable", std::nullopt};
  }
  const std::optional<LocalFileMetadata> local = reader_.getLocalFileMetadata();
  const std::optional<ICloudBackupMetadata> cloud = repository_.getLatestBackupMetadata();
  if (!cloud) {
    log.info("No iCloud backup found");
    return {false, "no-cloud-backup", std::nullopt};
  }
  auto restoreWith = [&](const char* successReason) -> RestoreICloudBackupOnLaunchResult {
    const bool restored = restore_(*cloud);
    return {restored, restored ? successReason : "restore-failed", cloud};
  };
  if (!local) {
    log.info("No local database, restoring from iCloud");
    return restoreWith("restored-no-local-database");
  }
  const std::optional<ICloudBackupMetadata> applied = manifestStore_.loadLastAppliedBackupMetadata();
  // When the record names the newest set, the local files are that set or what was written since: sizes
  // differ as soon as anything is written, so they must not count against the match.
  if (applied && isSameBackupIdentity(*applied, *cloud)) {
    log.info("Local database already matches latest applied iCloud backup (manifest check)");
    return {false, "manifest-match", cloud};
  }
  if (applied && !cloud->timestamp.isAfter(local->timestamp) && cloud->dbSizeBytes == local->sizeBytes) {
    log.info("Local database is up to date (quick check)");
    return {false, "quick-check-up-to-date", cloud};
  }
  log.info("Cloud backup may be newer, computing checksum for verification...");
  const std::optional<ICloudBackupMetadata> described = reader_.getLocalDatabaseMetadata();
  if (!described) {
    log.info("Local database disappeared during check");
    return {false, "local-database-disappeared", cloud};
  }
  if (cloud->dbChecksum == described->dbChecksum ||
      (applied && !cloud->timestamp.isAfter(described->timestamp))) {
    log.info("Local database is up to date (verified with checksum)");
    return {false, "checksum-up-to-date", cloud};
  }
  log.info("Cloud backup is newer (cloud=" + cloud->timestamp.toIso8601String() +
           ", local=" + described->timestamp.toIso8601String() + ", cloudDevice=" + cloud->deviceId +
           ", localDevice=" + described->deviceId + "), restoring...");
  return restoreWith("restored-newer-cloud-backup");
}

}  // namespace kestrun
