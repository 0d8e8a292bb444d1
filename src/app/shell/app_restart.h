#pragma once
#include "core/app_shell/soft_restart.h"

class QWidget;

namespace kestrun {

class AppRestartCoordinator {
 public:
  // Tears every service down and rebuilds the app below the nearest RestartWidget above `context`.
  // Nothing is torn down when there is no such widget.
  static void softRestart(QWidget* context, AppRestartReturnTo returnTo = AppRestartReturnTo::none);
};

}  // namespace kestrun
