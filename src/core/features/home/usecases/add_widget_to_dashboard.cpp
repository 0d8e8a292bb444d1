#include "core/features/home/usecases/add_widget_to_dashboard.h"

#include <nlohmann/json.hpp>

#include "core/common/json_fields.h"
#include "core/features/dashboard/data/abstract_dashboard_repository.h"
#include "core/features/home/usecases/find_best_position_for_widget.h"
#include "core/kernel/errors.h"

namespace kestrun {

AddWidgetToDashboardUseCase::AddWidgetToDashboardUseCase(std::shared_ptr<AbstractDashboardRepository> repository,
                                                         CurrentDashboard currentDashboard, AddWidget addWidget,
                                                         SaveDashboard saveDashboard)
    : repository_(std::move(repository)),
      currentDashboard_(std::move(currentDashboard)),
      addWidget_(std::move(addWidget)),
      saveDashboard_(std::move(saveDashboard)) {}

void AddWidgetToDashboardUseCase::call(const Json& widgetJson, const std::string& dashboardName) {
  const Json* answer = json_fields::present(widgetJson, "answer");
  const Json& payload = answer ? *answer : widgetJson;
  if (!payload.is_object()) throw FormatError("Invalid widget payload");
  if (!isWidgetSpecVersion2(payload)) throw FormatError(kUnsupportedWidgetSchemaVersion);
  const KestrunWidgetSpecV2 widget =
      normalizeGeneratedWidgetTimeRanges(KestrunWidgetSpecV2::fromMap(payload), "add_widget_to_dashboard");

  auto placedAmong = [&widget](const std::vector<KestrunWidgetSpecV2>& existing) {
    const auto position = findBestPositionForWidget(existing);
    return widget.copyWithLayout({.x = position.x, .y = position.y});
  };

  if (auto shown = currentDashboard_ ? currentDashboard_() : std::nullopt; shown && shown->name == dashboardName) {
    addWidget_(placedAmong(shown->widgets));
    saveDashboard_();
    return;
  }
  auto stored = repository_->getDashboardByName(dashboardName);
  if (!stored) throw StateError("Dashboard " + dashboardName + " not found");
  auto widgets = stored->widgets;
  widgets.push_back(placedAmong(stored->widgets));
  repository_->saveSingleDashboard(stored->copyWith({.widgets = std::move(widgets)}));
}

}  // namespace kestrun
