#pragma once
// The hooks configuration writers call after a local write; both never throw. The mirror itself (start-up
// pull, debounced push) is the backup subsystem's; it is reached through ICloudConfigUploadScheduler.
#include <functional>
#include <optional>
#include <string>

#include "core/settings/settings_model.h"

namespace kestrun {

class ICloudConfigSyncHooks {
 public:
  // Schedules the mirror's debounced upload when the mirror is registered.
  static void maybeScheduleUpload();
  // With the mirror registered and iCloud Drive active: records the tombstone in the local settings folder,
  // then schedules the upload. Failures are logged at debug level.
  static void maybeMarkDeleted(const std::string& domain, const std::string& id);
};

// The storage location the settings state holds now; nullopt before it exists (logged as a warning when
// the lookup itself fails).
std::optional<StorageLocation> currentStorageLocation();

// Called by writers of synced data after a successful local write. Runs the registered write listener, if
// any (none in this system); never throws.
void notifyCloudSyncWrite();
void setCloudSyncWriteListener(std::function<void()> listener);

}  // namespace kestrun
