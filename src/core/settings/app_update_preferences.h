#pragma once
// The preference "auto_check_updates_enabled" (not namespaced); absent means on.
namespace kestrun {

class AppUpdatePreferences {
 public:
  static bool isAutoCheckEnabled();
  static void setAutoCheckEnabled(bool enabled);  // throws when the preferences cannot be written
};

}  // namespace kestrun
