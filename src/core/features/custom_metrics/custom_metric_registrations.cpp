#include "core/features/custom_metrics/custom_metric_registrations.h"

#include "core/features/custom_metrics/custom_metric_evaluator.h"
#include "core/features/custom_metrics/custom_metric_query_support.h"
#include "core/features/custom_metrics/temporal_custom_metric_evaluator.h"
#include "core/features/custom_metrics/custom_metric_use_cases.h"
#include "core/features/custom_metrics/data/sqlite_custom_metric_repository.h"
#include "core/kernel/service_container.h"

namespace kestrun {

void registerCustomMetricStore(ServiceContainer& c, std::shared_ptr<sql::Database> database,
                               const std::string& settingsFolder) {
  auto store = c.put<AbstractCustomMetricRepository>(
      std::make_shared<SqliteCustomMetricRepository>(std::move(database), settingsFolder));
  c.put<AbstractCustomMetricRepository>(store, "cloud");
  c.put(std::make_shared<SaveCustomMetricUseCase>(store));
  c.put(std::make_shared<UpdateCustomMetricUseCase>(store));
  c.put(std::make_shared<DeleteCustomMetricUseCase>(store));
  c.put(std::make_shared<SyncCustomMetricsUseCase>(store));
}

void registerLocalOnlyCustomMetricStore(ServiceContainer& c, std::shared_ptr<sql::Database> database,
                                        const std::string& settingsFolder) {
  c.lazyPut<AbstractCustomMetricRepository>(
      [database, settingsFolder]() -> std::shared_ptr<AbstractCustomMetricRepository> {
        return std::make_shared<SqliteCustomMetricRepository>(database, settingsFolder);
      },
      "local-only");
}

void registerCustomMetricEvaluator(ServiceContainer& c) { c.put(std::make_shared<CustomMetricEvaluator>()); }

void registerCustomMetricQuerySupport(ServiceContainer& c, std::shared_ptr<sql::Database> database) {
  c.put<CustomMetricQuerySupport>(std::make_shared<TemporalCustomMetricQuerySupport>(std::move(database)));
  c.lazyPut<TemporalCustomMetricEvaluator>([] { return std::make_shared<TemporalCustomMetricEvaluator>(); });
}

}  // namespace kestrun
