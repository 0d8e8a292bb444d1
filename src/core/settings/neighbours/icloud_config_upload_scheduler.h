#pragma once
// The iCloud configuration mirror as configuration writers see it: a debounced upload of the local settings
// folder. The backup subsystem registers its mirror service in the service container under this type;
// without a registration nothing is uploaded.
namespace kestrun {

class ICloudConfigUploadScheduler {
 public:
  virtual ~ICloudConfigUploadScheduler() = default;
  // Restarts the debounce: one upload a few seconds after the last call.
  virtual void scheduleUpload() = 0;
};

}  // namespace kestrun
