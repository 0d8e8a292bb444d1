#include "ui/shared/utils/app_device_class.h"

#include "core/ui_rules/device_class.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

namespace kestrun {

bool isAppMobileSize(const QWidget* context) { return isAppMobileWidth(windowWidthOf(context)); }

}  // namespace kestrun
