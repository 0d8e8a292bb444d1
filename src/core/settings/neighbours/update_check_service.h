#pragma once
// What the settings state needs of the update service; the update subsystem registers its implementation
// in the service container under this type.
namespace kestrun {

class UpdateCheckService {
 public:
  virtual ~UpdateCheckService() = default;
  // Checks once (does nothing while a check runs); completes when done.
  virtual void checkForUpdates() = 0;
  // Stores the preference, then starts or cancels the periodic check.
  virtual void setAutoCheckEnabled(bool enabled) = 0;
};

}  // namespace kestrun
