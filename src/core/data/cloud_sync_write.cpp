#include "core/data/cloud_sync_write.h"

#include "core/kernel/service_container.h"

namespace kestrun {

void notifyCloudSyncWrite() {
  try {
    if (auto bus = ServiceContainer::instance().tryFind<CloudSyncWriteBus>()) bus->onLocalWrite();
  } catch (...) {
    // A sync bus failing must not fail the write that already happened.
  }
}

}  // namespace kestrun
