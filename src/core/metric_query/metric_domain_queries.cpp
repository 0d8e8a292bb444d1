#include "core/metric_query/metric_domain_queries.h"

#include <mutex>
#include <nlohmann/json.hpp>

#include "core/kernel/service_container.h"

namespace kestrun {

void MetricDomainQueryTable::registerQuery(std::string_view source, MetricDomainQuery query) {
  std::unique_lock lock(mutex_);
  queries_.insert_or_assign(std::string(source), std::move(query));
}

void MetricDomainQueryTable::registerReadiness(ReadinessRangeQuery query) {
  std::unique_lock lock(mutex_);
  readiness_ = std::move(query);
}

void MetricDomainQueryTable::registerOptimalHrZone(OptimalHrZoneQuery query) {
  std::unique_lock lock(mutex_);
  optimalHrZone_ = std::move(query);
}

MetricDomainQuery MetricDomainQueryTable::query(std::string_view source) const {
  std::shared_lock lock(mutex_);
  auto it = queries_.find(source);
  return it == queries_.end() ? MetricDomainQuery() : it->second;
}

ReadinessRangeQuery MetricDomainQueryTable::readiness() const {
  std::shared_lock lock(mutex_);
  return readiness_;
}

OptimalHrZoneQuery MetricDomainQueryTable::optimalHrZone() const {
  std::shared_lock lock(mutex_);
  return optimalHrZone_;
}

MetricDomainQueryTable& metricDomainQueries() { return metricDomainQueries(ServiceContainer::instance()); }

MetricDomainQueryTable& metricDomainQueries(ServiceContainer& container) {
  // The first registration wins, so concurrent first calls agree on one table.
  return *container.put(std::make_shared<MetricDomainQueryTable>());
}

}  // namespace kestrun
