#pragma once
// What the analytics stores need from their neighbours: a generator of random (version 4) UUIDs for new
// rows, and the hook that tells the cloud-sync layer that local data changed.
#include <functional>
#include <memory>
#include <string>

#include "core/common/uuid.h"

namespace kestrun::analytics {

// Called after each committed write of the race results and the zone revisions; by default the settings
// layer's cloud-sync write notification.
using CloudSyncWriteHook = std::function<void()>;
CloudSyncWriteHook defaultCloudSyncWrite();

}  // namespace kestrun::analytics
