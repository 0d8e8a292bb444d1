#pragma once
// What a metric query reads besides its arguments. kestrunMetricQuery takes them from the service container;
// tests and benchmarks hand them over directly (kestrunMetricQueryWith).
#include <memory>

namespace kestrun {

class AbstractCustomMetricRepository;
class AbstractCustomScriptRepository;
class AbstractTagRepository;
class CustomMetricQuerySupport;
class KestrunDatabase;
class MetricDomainQueryTable;
class MetricQueryCache;
class ServiceContainer;
class TaskPool;

struct MetricQueryServices {
  std::shared_ptr<MetricQueryCache> cache;  // none: every query runs afresh
  std::shared_ptr<const MetricDomainQueryTable> domains;  // none: no source answers
  std::shared_ptr<AbstractTagRepository> tags;  // none: rows get no tags
  // Custom metrics are known only with both the definitions and their evaluation.
  std::shared_ptr<AbstractCustomMetricRepository> customMetrics;
  std::shared_ptr<AbstractCustomScriptRepository> customScripts;
  std::shared_ptr<CustomMetricQuerySupport> customMetricSupport;
  // Takes large post-processing off the calling thread; none: it runs in place. The domain queries share it,
  // or the process's shared pool when there is none.
  std::shared_ptr<TaskPool> workerPool;

  // The custom-metric and custom-script stores under the tag "local-only" when registered there, else untagged.
  static MetricQueryServices fromContainer(ServiceContainer& container);
};

// Start-up registration (before the tag repository): the cache, attached to the store's table updates, and
// the store's training sessions and optimal heart-rate zone in the domain-query table.
void registerMetricQueryServices(ServiceContainer& container, std::shared_ptr<KestrunDatabase> database);

}  // namespace kestrun
