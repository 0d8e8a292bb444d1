#include "core/metric_query/metric_query_services.h"

#include <nlohmann/json.hpp>

#include "core/data/database/kestrun_database.h"
#include "core/features/custom_metrics/custom_metric.h"
#include "core/features/tags/sql_tag_repository.h"
#include "core/features/training/analytics/stores/efficiency_zone_analyzer.h"
#include "core/features/training/sessions/custom_scripts.h"
#include "core/features/training/sessions/training_sessions_range_map.h"
#include "core/kernel/service_container.h"
#include "core/kernel/worker_pool.h"
#include "core/metric_query/metric_domain_queries.h"
#include "core/metric_query/metric_query_cache.h"

namespace kestrun {
namespace {

template <class T>
std::shared_ptr<T> localOnlyOrDefault(ServiceContainer& c) {
  if (auto tagged = c.tryFind<T>("local-only")) return tagged;
  return c.tryFind<T>();
}

}  // namespace

MetricQueryServices MetricQueryServices::fromContainer(ServiceContainer& c) {
  MetricQueryServices s;
  s.cache = c.tryFind<MetricQueryCache>();
  s.domains = c.tryFind<MetricDomainQueryTable>();
  s.tags = c.tryFind<AbstractTagRepository>();
  s.customMetrics = localOnlyOrDefault<AbstractCustomMetricRepository>(c);
  s.customScripts = localOnlyOrDefault<AbstractCustomScriptRepository>(c);
  s.customMetricSupport = c.tryFind<CustomMetricQuerySupport>();
  s.workerPool = c.tryFind<WorkerPool>();
  return s;
}

void registerMetricQueryServices(ServiceContainer& c, std::shared_ptr<KestrunDatabase> database) {
  auto cache = std::make_shared<MetricQueryCache>();
  cache->attachToDatabase(database);
  c.put(cache);

  auto& table = metricDomainQueries(c);
  table.registerQuery("training", [database, query = getTrainingSessionsForRangeMap(*database)](
                                      const MetricDomainQueryArgs& a) {
    return query(a.start, a.end, TrainingRangeMapOptions{a.variables, a.integrations, std::nullopt});
  });
  table.registerOptimalHrZone([database](const std::string& sport, const DateTime& start, const DateTime& end) {
    return analytics::getOptimalHrZoneForSport(*database, sport, start, end);
  });
}

}  // namespace kestrun
