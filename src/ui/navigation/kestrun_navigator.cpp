#include "ui/navigation/kestrun_navigator.h"

#include <QWidget>
#include <memory>

#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"
#include "ui/navigation/kestrun_app_navigator.h"
#include "ui/navigation/mobile_navigation_helper.h"
#include "ui/navigation/windows/kestrun_window_manager_controller.h"
#include "ui/shared/utils/app_device_class.h"

namespace kestrun {

void KestrunNavigator::to(QWidget* view, const QString& title) {
  std::unique_ptr<QWidget> owned(view);
  KestrunAppNavigator* context = KestrunAppNavigator::current();
  if (!context) throw StateError("No navigation context is available to open a detail view.");
  if (isAppMobileSize(context)) return MobileNavigationHelper::to(owned.release(), title);
  locate<KestrunWindowManagerController>()->openInDetailView(owned.release(), title);
}

}  // namespace kestrun
