#include "core/settings/local_first/icloud_config_sync.h"

#include <mutex>

#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/app_directory.h"
#include "core/settings/neighbours/icloud_config_upload_scheduler.h"
#include "core/settings/settings_notifier.h"
#include "core/settings/storage_transition/icloud_config_tombstones.h"

namespace kestrun {
namespace {
std::mutex gListenerMutex;
std::function<void()> gWriteListener;
}  // namespace

void ICloudConfigSyncHooks::maybeScheduleUpload() {
  try {
    if (auto mirror = ServiceContainer::instance().tryFind<ICloudConfigUploadScheduler>()) mirror->scheduleUpload();
  } catch (const std::exception& e) {
    getLogger().debug("ICloudConfigSyncService: maybeScheduleUpload lookup failed", e.what());
  }
}

void ICloudConfigSyncHooks::maybeMarkDeleted(const std::string& domain, const std::string& id) {
  try {
    auto mirror = ServiceContainer::instance().tryFind<ICloudConfigUploadScheduler>();
    if (!mirror) return;
    if (currentStorageLocation() != StorageLocation::iCloudDrive) return;
    const std::string folder = getKestrunSettingsDirectory();
    if (folder.empty()) return;
    ICloudConfigTombstones::markDeleted(domain, id, folder);
    mirror->scheduleUpload();
  } catch (const std::exception& e) {
    getLogger().debug("ICloudConfigSyncService: markDeleted failed", e.what());
  }
}

std::optional<StorageLocation> currentStorageLocation() {
  try {
    const auto notifier = ServiceContainer::instance().tryFind<SettingsNotifier>();
    if (!notifier) return std::nullopt;
    return notifier->settings().storageLocation;
  } catch (const std::exception& e) {
    getLogger().warning("Could not read the current storage location", e.what());
    return std::nullopt;
  }
}

void notifyCloudSyncWrite() {
  std::function<void()> listener;
  {
    std::lock_guard lock(gListenerMutex);
    listener = gWriteListener;
  }
  if (!listener) return;
  try {
    listener();
  } catch (...) {
    // A listener must not fail the write that already succeeded.
  }
}

void setCloudSyncWriteListener(std::function<void()> listener) {
  std::lock_guard lock(gListenerMutex);
  gWriteListener = std::move(listener);
}

}  // namespace kestrun
