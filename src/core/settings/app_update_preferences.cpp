#include "core/settings/app_update_preferences.h"

#include "core/settings/preferences.h"

namespace kestrun {

bool AppUpdatePreferences::isAutoCheckEnabled() {
  return Preferences::shared()->getBool("auto_check_updates_enabled").value_or(true);
}

void AppUpdatePreferences::setAutoCheckEnabled(bool enabled) {
  Preferences::shared()->setBool("auto_check_updates_enabled", enabled);
}

}  // namespace kestrun
