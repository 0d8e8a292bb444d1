#pragma once
// The signal that local data changed, for a cloud-sync write bus when one is registered in the service
// container. Nothing registers one yet, so by default the call has no effect; writers call it after
// each local write all the same.
namespace kestrun {

class CloudSyncWriteBus {
 public:
  virtual ~CloudSyncWriteBus() = default;
  virtual void onLocalWrite() = 0;
};

// Tells the registered bus, if any; never throws.
void notifyCloudSyncWrite();

}  // namespace kestrun
