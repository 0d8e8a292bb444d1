#include "app/shell/app_restart.h"

#include <QWidget>

#include "app/shell/restart_widget.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {

void AppRestartCoordinator::softRestart(QWidget* context, AppRestartReturnTo returnTo) {
  getLogger().info("AppRestartCoordinator: beginning soft restart");
  RestartWidget* restart = nullptr;
  for (QWidget* w = context; w && !restart; w = w->parentWidget()) restart = qobject_cast<RestartWidget*>(w);
  if (!restart) {
    getLogger().error("AppRestartCoordinator: no RestartWidget ancestor; aborting restart");
    return;
  }
  tearDownForSoftRestart();
  RestartWidget::setPendingReturn(returnTo);
  getLogger().info("Soft restart: rebuilding app subtree");
  restart->restart();
  getLogger().info("AppRestartCoordinator: key swap triggered");
}

}  // namespace kestrun
