#include "core/features/training/analytics/store_hooks.h"

#include "core/common/uuid.h"
#include "core/settings/local_first/icloud_config_sync.h"

namespace kestrun::analytics {

CloudSyncWriteHook defaultCloudSyncWrite() {
  return [] { notifyCloudSyncWrite(); };
}

}  // namespace kestrun::analytics
