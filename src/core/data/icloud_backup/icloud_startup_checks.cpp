#include "core/data/icloud_backup/icloud_startup_checks.h"

#include <QCoreApplication>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <memory>

#include "core/data/icloud_backup/icloud_backup_service.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {

bool restoreNewerDatabaseFromICloudOnLaunch(ICloudBackupService& service) {
  try {
    const bool restored = service.restoreFromiCloudIfNewer();
    if (restored) getLogger().info("Database restored from iCloud backup on launch");
    return restored;
  } catch (const std::exception& e) {
    getLogger().error("Error checking for iCloud restore", e.what());
  } catch (...) {
    getLogger().error("Error checking for iCloud restore", "unknown error");
  }
  return false;
}

void checkForNewerICloudBackupReadOnly(ICloudBackupService& service) {
  try {
    if (!service.isICloudAvailable()) return;
    const auto local = service.getLocalFileMetadata();
    const auto latest = service.getLatestBackupMetadata();
    if (!local || !latest) return;
    if (!latest->timestamp.isAfter(local->timestamp) && latest->dbSizeBytes == local->sizeBytes) return;
    getLogger().info(
        "Newer iCloud backup may be available; automatic restore is skipped while a local database is already "
        "available");
  } catch (const std::exception& e) {
    getLogger().warning("Background iCloud backup check failed", e.what());
  }
}

void scheduleBackgroundICloudBackupCheck(ICloudBackupService& service, BackgroundCheckScheduling scheduling) {
  if (!scheduling.run) {
    scheduling.run = [](std::function<void()> job) { (void)QtConcurrent::run(std::move(job)); };
  }
  if (!scheduling.singleShot) {
    scheduling.singleShot = [](std::chrono::milliseconds delay, std::function<void()> callback) {
      // Start-up runs on a worker thread: the timer lives with the application object's thread.
      QTimer::singleShot(delay, QCoreApplication::instance(), std::move(callback));
    };
  }
  auto finished = std::make_shared<std::atomic<bool>>(false);
  scheduling.singleShot(kBackgroundICloudCheckTimeout, [finished] {
    if (!finished->load()) getLogger().info("Background iCloud backup check timed out; continuing with local data");
  });
  scheduling.run([&service, finished] {
    checkForNewerICloudBackupReadOnly(service);
    finished->store(true);
  });
}

}  // namespace kestrun
