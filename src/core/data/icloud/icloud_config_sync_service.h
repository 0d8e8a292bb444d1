#pragma once
// Mirrors the configuration files between the local mirror folder and the settings folder in iCloud Drive
// while the data folder is on iCloud Drive: one pull at start-up, and a push three seconds after the last
// local change. Pull and push never overlap; a push that meets a running merge is tried again later.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/settings/neighbours/icloud_config_upload_scheduler.h"
#include "core/settings/settings_model.h"
#include "core/settings/storage_transition/storage_transition_config_merge_service.h"

namespace kestrun {

class RestartableTimer;
class ServiceContainer;

// The two directions of the merge; a plain StorageTransitionConfigMergeService by default.
struct ConfigMirrorMerge {
  std::function<StorageTransitionConfigMergeResult(const std::string& cloud, const std::string& local)> localIntoICloud;
  std::function<StorageTransitionConfigMergeResult(const std::string& cloud, const std::string& local)> iCloudIntoLocal;
  static ConfigMirrorMerge of(std::shared_ptr<const StorageTransitionConfigMergeService> service);
};

class ICloudConfigSyncService : public ICloudConfigUploadScheduler {
 public:
  using FolderResolver = std::function<std::string()>;
  using StorageLocationResolver = std::function<std::optional<StorageLocation>()>;

  ICloudConfigSyncService(ConfigMirrorMerge merge, FolderResolver settingsDirectoryResolver,
                          FolderResolver iCloudSettingsDirectoryResolver, StorageLocationResolver storageLocationResolver,
                          std::chrono::milliseconds uploadDebounce = std::chrono::seconds(3),
                          std::unique_ptr<RestartableTimer> uploadTimer = nullptr);
  ~ICloudConfigSyncService() override;

  // Re-arms the debounce; the push runs once, `uploadDebounce` after the last call.
  void scheduleUpload() override;
  std::optional<StorageTransitionConfigMergeResult> pushToICloud();
  std::optional<StorageTransitionConfigMergeResult> pullFromICloud();
  bool isSyncing() const { return isSyncing_; }

 private:
  bool isICloudDriveActive() const;

  ConfigMirrorMerge merge_;
  FolderResolver settingsDirectoryResolver_;
  FolderResolver iCloudSettingsDirectoryResolver_;
  StorageLocationResolver storageLocationResolver_;
  std::chrono::milliseconds uploadDebounce_;
  std::unique_ptr<RestartableTimer> uploadTimer_;
  std::atomic<bool> isSyncing_ = false;
};

// The storage location of the registered settings state; nullopt without one.
std::optional<StorageLocation> resolveStorageLocationFromContext();

// Registers the mirror with the real folders, under its own type and as the hooks' upload scheduler.
std::shared_ptr<ICloudConfigSyncService> registerICloudConfigSyncService(ServiceContainer& container);
// Starts the start-up pull off the UI thread when the storage is on iCloud Drive and the mirror is
// registered; not awaited.
void scheduleICloudConfigPull(ServiceContainer& container, StorageLocation storageLocation);

}  // namespace kestrun
