#pragma once
// Adds a widget given as JSON (an agent answer, a metrics-page widget) to the dashboard named by the
// caller, below its widgets: through the home page when that dashboard is shown, else straight into the
// repository. Blocks; throws every error to its caller.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/features/dashboard/dashboard.h"
#include "core/kernel/json.h"

namespace kestrun {

class AbstractDashboardRepository;

class AddWidgetToDashboardUseCase {
 public:
  using CurrentDashboard = std::function<std::optional<Dashboard>()>;
  using AddWidget = std::function<void(const KestrunWidgetSpecV2&)>;
  using SaveDashboard = std::function<bool()>;

  AddWidgetToDashboardUseCase(std::shared_ptr<AbstractDashboardRepository> repository, CurrentDashboard currentDashboard,
                              AddWidget addWidget, SaveDashboard saveDashboard);

  // `widgetJson` is the widget, or a map whose "answer" holds it. Throws FormatError for a payload that is
  // not a map or not version 2, the widget reader's errors, StateError "Dashboard <name> not found", and the
  // repository's and the home page's errors. A direct save schedules no mirror upload.
  void call(const Json& widgetJson, const std::string& dashboardName);

 private:
  std::shared_ptr<AbstractDashboardRepository> repository_;
  CurrentDashboard currentDashboard_;
  AddWidget addWidget_;
  SaveDashboard saveDashboard_;
};

}  // namespace kestrun
