#pragma once
#include <memory>

namespace kestrun {

class Preferences;

// Whether automatic update checks are on ("auto_check_updates_enabled"; absent means on).
class AppUpdatePreferences {
 public:
  explicit AppUpdatePreferences(std::shared_ptr<Preferences> preferences);
  bool isAutoCheckEnabled() const;
  void setAutoCheckEnabled(bool enabled);

 private:
  std::shared_ptr<Preferences> preferences_;
};

}  // namespace kestrun
