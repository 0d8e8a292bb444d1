#pragma once
// What the settings state needs of the update service. The app registers AppUpdateCheck (over the
// registered AppUpdateService) in the service container under this type.
#include <memory>

namespace kestrun {

class AppUpdateService;

class UpdateCheckService {
 public:
  virtual ~UpdateCheckService() = default;
  // Checks once (does nothing while a check runs).
  virtual void checkForUpdates() = 0;
  // Stores the preference, then starts or cancels the periodic check.
  virtual void setAutoCheckEnabled(bool enabled) = 0;
};

class AppUpdateCheck final : public UpdateCheckService {
 public:
  explicit AppUpdateCheck(std::shared_ptr<AppUpdateService> service) : service_(std::move(service)) {}
  void checkForUpdates() override;
  void setAutoCheckEnabled(bool enabled) override;

 private:
  std::shared_ptr<AppUpdateService> service_;
};

}  // namespace kestrun
