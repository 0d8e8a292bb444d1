#include "core/features/training/providers/training_charts_sync_service.h"

#include <algorithm>
#include <cmath>

#include "core/chart_sync/chart_hover_bus.h"
#include "core/kernel/service_container.h"

namespace kestrun {

TrainingChartsSyncService::TrainingChartsSyncService(DateTime startTime, std::optional<DateTime> endTime)
    : startTime_(startTime), endTime_(endTime) {}

void TrainingChartsSyncService::addChartHoverController(const std::string& chartId, ChartHoverController& controller) {
  if (std::find(chartIds_.begin(), chartIds_.end(), chartId) == chartIds_.end()) chartIds_.push_back(chartId);
  if (auto bus = ServiceContainer::instance().tryFind<ChartHoverBus>())
    bus->subscribe(ChartSubscription{chartId, ChartAxisType::elapsed, &controller, startTime_, endTime_});
}

void TrainingChartsSyncService::handleChartHover(const std::string& chartId, double x, double y) {
  auto bus = ServiceContainer::instance().tryFind<ChartHoverBus>();
  if (!bus || !std::isfinite(x)) return;
  const auto millis = static_cast<int64_t>(std::round(x));  // halves away from zero
  const Duration elapsed = std::chrono::milliseconds(millis) - std::chrono::milliseconds(startTime_.millisecondsSinceEpoch());
  bus->publishHover(ChartHoverEvent{chartId, ChartAxisType::elapsed, elapsed, y});
}

void TrainingChartsSyncService::handleChartTouchDown(const std::string& chartId) {
  if (auto bus = ServiceContainer::instance().tryFind<ChartHoverBus>()) bus->setActiveChart(chartId);
}

void TrainingChartsSyncService::handleChartTouchUp(const std::string& chartId) {
  if (auto bus = ServiceContainer::instance().tryFind<ChartHoverBus>()) bus->clearActiveChart(chartId);
}

void TrainingChartsSyncService::dispose() {
  if (auto bus = ServiceContainer::instance().tryFind<ChartHoverBus>())
    for (const auto& id : chartIds_) bus->unsubscribe(id);
  chartIds_.clear();
}

}  // namespace kestrun
