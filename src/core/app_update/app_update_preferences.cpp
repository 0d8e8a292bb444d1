#include "core/app_update/app_update_preferences.h"

#include "core/settings/preferences.h"

namespace kestrun {

namespace {
constexpr const char* kAutoCheckKey = "auto_check_updates_enabled";
}

AppUpdatePreferences::AppUpdatePreferences(std::shared_ptr<Preferences> preferences)
    : preferences_(std::move(preferences)) {}

bool AppUpdatePreferences::isAutoCheckEnabled() const { return preferences_->getBool(kAutoCheckKey).value_or(true); }

void AppUpdatePreferences::setAutoCheckEnabled(bool enabled) { preferences_->setBool(kAutoCheckKey, enabled); }

}  // namespace kestrun
