#include "core/features/training/load/pmc_widget_controller.h"

#include "core/data/duckdb/abstract_duckdb_service.h"
#include "core/kernel/clock.h"
#include "core/kernel/error_text.h"
#include "core/kernel/future_callbacks.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {

PmcWidgetController::PmcWidgetController(BackgroundJobRunner<PmcLoadResult> runner, Loader loader, const Clock* clock,
                                         QObject* parent)
    : QObject(parent), runner_(std::move(runner)), loader_(std::move(loader)), clock_(clock ? *clock : kestrun::clock()) {
  if (!loader_) {
    loader_ = [](const DateTime& now) {
      return loadPmcData(ServiceContainer::instance().tryFind<AbstractDuckDbService>(), now);
    };
  }
}

PmcWidgetController::Loader PmcWidgetController::sampleStoreLoader(std::shared_ptr<AbstractDuckDbService> service) {
  return [service = std::move(service)](const DateTime& now) { return loadPmcData(service, now); };
}

void PmcWidgetController::start() {
  if (started_) return;
  started_ = true;
  now_ = clock_.now();
  auto future = runner_([loader = loader_, now = now_] { return loader(now); });
  whenFinished(
      this, std::move(future), [this](PmcLoadResult result) { finish(std::move(result)); },
      [this](const std::exception_ptr& error) {
        // The load catches its own failures; anything else (a refused job) still ends in the failure text.
        LogManager::logger().error("PMC widget failed to load", errorTextForm(error));
        finish({std::nullopt, kPmcLoadFailed});
      });
}

void PmcWidgetController::finish(PmcLoadResult result) {
  result_ = std::move(result);
  if (result_.error) look_ = PmcWidgetLook::failure;
  else look_ = result_.data ? PmcWidgetLook::content : PmcWidgetLook::noData;
  emit changed();
}

}  // namespace kestrun
