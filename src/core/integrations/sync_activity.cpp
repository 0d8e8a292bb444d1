#include "core/integrations/sync_activity.h"

#include <QThreadPool>

#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "core/kernel/restartable_timer.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/app_message_sink.h"
#include "core/settings/settings_notifier.h"

namespace kestrun {

SyncActivity::SyncActivity() : SyncActivity(Services{}) {}

SyncActivity::SyncActivity(Services services) : services_(std::move(services)) {
  if (!services_.timer) services_.timer = makeUiThreadTimer();
  if (!services_.runBackup)
    services_.runBackup = [](std::function<void()> task) { QThreadPool::globalInstance()->start(std::move(task)); };
  if (!services_.settings)
    services_.settings = [] { return ServiceContainer::instance().tryFind<SettingsNotifier>(); };
  if (!services_.backupService)
    services_.backupService = [] { return ServiceContainer::instance().tryFind<ICloudDatabaseBackup>(); };
  if (!services_.messages) services_.messages = [] { return registeredMessageSink(); };
}

SyncActivity::~SyncActivity() { services_.timer->cancel(); }

SyncActivity& SyncActivity::shared() {
  // Never destroyed: a backup step may still be running on a pool thread while the process exits.
  static auto* activity = new SyncActivity();
  return *activity;
}

void SyncActivity::markSyncStarted() {
  std::lock_guard lock(mutex_);
  ++activeSyncs_;
}

void SyncActivity::markSyncFinished() {
  std::vector<std::function<void()>> waiting;
  {
    std::lock_guard lock(mutex_);
    if (activeSyncs_ > 0) --activeSyncs_;
    if (activeSyncs_ == 0) waiting.swap(allFinished_);
  }
  for (auto& then : waiting) then();
}

void SyncActivity::finishSyncAndQueueBackup() {
  queuePostSyncBackup();
  markSyncFinished();
}

int SyncActivity::activeSyncCount() const {
  std::lock_guard lock(mutex_);
  return activeSyncs_;
}

void SyncActivity::whenAllFinished(std::function<void()> then) {
  {
    std::lock_guard lock(mutex_);
    if (activeSyncs_ != 0) {
      allFinished_.push_back(std::move(then));
      return;
    }
  }
  then();
}

void SyncActivity::queuePostSyncBackup() {
  bool start = false;
  {
    std::lock_guard lock(mutex_);
    backupRequested_ = true;
    if (!draining_) draining_ = start = true;
  }
  if (start)
    drainStep();
  else
    getLogger().info("Post-sync backup already queued or running; coalescing");
}

bool SyncActivity::isBackupQueued() const {
  std::lock_guard lock(mutex_);
  return draining_;
}

// One turn of the drain loop: take up the pending request and wait out the delay, or end the loop.
void SyncActivity::drainStep() {
  {
    std::lock_guard lock(mutex_);
    if (!backupRequested_) {
      draining_ = false;
      return;
    }
    backupRequested_ = false;
  }
  try {
    services_.timer->start(std::chrono::duration_cast<std::chrono::milliseconds>(kBackupDelay),
                           [this] { afterDelay(); });
  } catch (const std::exception& e) {
    getLogger().error("Post-sync backup could not be scheduled", e.what());
    std::lock_guard lock(mutex_);
    draining_ = false;
  }
}

void SyncActivity::afterDelay() {
  whenAllFinished([this] { afterSyncsFinished(); });
}

void SyncActivity::afterSyncsFinished() {
  bool requestedMeanwhile;
  {
    std::lock_guard lock(mutex_);
    requestedMeanwhile = backupRequested_;
  }
  if (requestedMeanwhile) {
    // A later sync asked again: the delay counts from that request.
    drainStep();
    return;
  }
  try {
    services_.runBackup([this] {
      triggerBackupIfNeeded();
      drainStep();
    });
  } catch (const std::exception& e) {
    getLogger().error("Post-sync backup could not be started", e.what());
    std::lock_guard lock(mutex_);
    draining_ = false;
  }
}

void SyncActivity::triggerBackupIfNeeded() {
  try {
    const auto settingsNotifier = services_.settings();
    if (!settingsNotifier) return;
    const SettingsModel settings = settingsNotifier->settings();
    if (settings.backupLocation == BackupLocation::none ||
        settings.backupFrequency != ICloudBackupFrequency::afterSync)
      return;
    const DateTime startedAt = (services_.clock ? *services_.clock : clock()).now();
    if (settings.backupLocation != BackupLocation::iCloud) return;
    const auto service = services_.backupService();
    if (!service) {
      getLogger().debug("No iCloud backup service is registered; the post-sync backup is skipped");
      return;
    }
    getLogger().info("Triggering iCloud backup after sync...");
    if (service->backupDatabaseToiCloud()) {
      getLogger().info("iCloud backup completed after sync");
      // The settings as they are now: a change the user made during the backup is kept.
      SettingsModel updated = settingsNotifier->settings();
      updated.lastICloudBackup = startedAt;
      settingsNotifier->updateSettings(updated);
    } else {
      getLogger().warning("iCloud backup failed after sync");
      tell(services_.messages(), UserMessageType::error,
           "Backup Failed: Sync finished, but the iCloud backup did not complete. Your data is safe on this device.");
    }
  } catch (...) {
    getLogger().error("Error triggering backup after sync", exceptionMessage(std::current_exception()));
  }
}

}  // namespace kestrun
