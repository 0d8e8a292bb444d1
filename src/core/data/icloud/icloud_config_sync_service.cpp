#include "core/data/icloud/icloud_config_sync_service.h"

#include <atomic>
#include <thread>

#include "core/kernel/restartable_timer.h"
#include "core/kernel/service_container.h"
#include "core/kernel/worker_pool.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/app_directory.h"
#include "core/settings/local_first/icloud_config_sync.h"

namespace kestrun {
namespace {

// Clears the merge guard however the merge ends; the caller has already set it.
struct SyncingFlag {
  std::atomic<bool>& flag;
  explicit SyncingFlag(std::atomic<bool>& f) : flag(f) {}
  ~SyncingFlag() { flag = false; }
};

}  // namespace

ConfigMirrorMerge ConfigMirrorMerge::of(std::shared_ptr<const StorageTransitionConfigMergeService> service) {
  return {[service](const std::string& cloud, const std::string& local) {
            return service->mergeLocalIntoICloud(cloud, local);
          },
          [service](const std::string& cloud, const std::string& local) {
            return service->mergeICloudIntoLocal(cloud, local);
          }};
}

ICloudConfigSyncService::ICloudConfigSyncService(ConfigMirrorMerge merge, FolderResolver settingsDirectoryResolver,
                                                 FolderResolver iCloudSettingsDirectoryResolver,
                                                 StorageLocationResolver storageLocationResolver,
                                                 std::chrono::milliseconds uploadDebounce,
                                                 std::unique_ptr<RestartableTimer> uploadTimer)
    : merge_(std::move(merge)),
      settingsDirectoryResolver_(std::move(settingsDirectoryResolver)),
      iCloudSettingsDirectoryResolver_(std::move(iCloudSettingsDirectoryResolver)),
      storageLocationResolver_(std::move(storageLocationResolver)),
      uploadDebounce_(uploadDebounce),
      uploadTimer_(uploadTimer ? std::move(uploadTimer) : makeUiThreadTimer()) {}

ICloudConfigSyncService::~ICloudConfigSyncService() { uploadTimer_->cancel(); }

bool ICloudConfigSyncService::isICloudDriveActive() const {
  try {
    return storageLocationResolver_() == StorageLocation::iCloudDrive;
  } catch (const std::exception& e) {
    getLogger().debug("ICloudConfigSyncService: Could not resolve storage location", e.what());
    return false;
  }
}

void ICloudConfigSyncService::scheduleUpload() {
  uploadTimer_->start(uploadDebounce_, [this] { pushToICloud(); });
}

std::optional<StorageTransitionConfigMergeResult> ICloudConfigSyncService::pushToICloud() {
  if (!isICloudDriveActive()) return std::nullopt;
  if (isSyncing_) {
    scheduleUpload();
    return std::nullopt;
  }
  try {
    const std::string local = settingsDirectoryResolver_();
    const std::string cloud = iCloudSettingsDirectoryResolver_();
    if (local.empty() || cloud.empty()) return std::nullopt;
    bool expected = false;
    if (!isSyncing_.compare_exchange_strong(expected, true)) {
      scheduleUpload();
      return std::nullopt;
    }
    const SyncingFlag syncing(isSyncing_);
    auto result = merge_.localIntoICloud(cloud, local);
    getLogger().debug("ICloudConfigSyncService: Debounced upload pushed local config to iCloud (conflicts=" +
                      std::to_string(result.totalConflictCount()) + ")");
    return result;
  } catch (const std::exception& e) {
    getLogger().error("ICloudConfigSyncService: Debounced upload failed", e.what());
    return std::nullopt;
  }
}

std::optional<StorageTransitionConfigMergeResult> ICloudConfigSyncService::pullFromICloud() {
  if (!isICloudDriveActive() || isSyncing_) return std::nullopt;
  try {
    const std::string local = settingsDirectoryResolver_();
    const std::string cloud = iCloudSettingsDirectoryResolver_();
    if (local.empty() || cloud.empty()) {
      getLogger().debug("ICloudConfigSyncService: Skipping startup pull (no dirs resolved)");
      return std::nullopt;
    }
    bool expected = false;
    if (!isSyncing_.compare_exchange_strong(expected, true)) return std::nullopt;
    const SyncingFlag syncing(isSyncing_);
    auto result = merge_.iCloudIntoLocal(cloud, local);
    getLogger().info("ICloudConfigSyncService: Startup pull merged iCloud config into local mirror (conflicts=" +
                     std::to_string(result.totalConflictCount()) + ")");
    return result;
  } catch (const std::exception& e) {
    getLogger().error("ICloudConfigSyncService: Startup pull failed", e.what());
    return std::nullopt;
  }
}

std::optional<StorageLocation> resolveStorageLocationFromContext() {
  try {
    return currentStorageLocation();
  } catch (...) {
    return std::nullopt;
  }
}

std::shared_ptr<ICloudConfigSyncService> registerICloudConfigSyncService(ServiceContainer& container) {
  auto service = std::make_shared<ICloudConfigSyncService>(
      ConfigMirrorMerge::of(std::make_shared<const StorageTransitionConfigMergeService>()),
      [] { return getKestrunSettingsDirectory(); }, [] { return getKestrunICloudSettingsDirectory(); },
      resolveStorageLocationFromContext);
  service = container.put(service);
  container.put<ICloudConfigUploadScheduler>(service);
  return service;
}

void scheduleICloudConfigPull(ServiceContainer& container, StorageLocation storageLocation) {
  if (storageLocation != StorageLocation::iCloudDrive) return;
  auto service = container.tryFind<ICloudConfigSyncService>();
  if (!service) return;
  auto pull = [service] { service->pullFromICloud(); };
  if (auto pool = container.tryFind<WorkerPool>(); pool && pool->tryStart(pull)) return;
  std::thread(pull).detach();
}

}  // namespace kestrun
