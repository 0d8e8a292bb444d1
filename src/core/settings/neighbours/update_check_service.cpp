#include "core/settings/neighbours/update_check_service.h"

#include "core/app_update/app_update_service.h"

namespace kestrun {

void AppUpdateCheck::checkForUpdates() { service_->checkForUpdates(); }
void AppUpdateCheck::setAutoCheckEnabled(bool enabled) { service_->setAutoCheckEnabled(enabled); }

}  // namespace kestrun
