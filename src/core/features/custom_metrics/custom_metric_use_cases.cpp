#include "core/features/custom_metrics/custom_metric_use_cases.h"

#include "core/logging/kestrun_logger.h"
#include "core/metric_query/metric_query_cache.h"
#include "core/settings/local_first/tombstone_domains.h"

namespace kestrun {
namespace {
CustomMetricFailure customMetricFailure(const std::string& prefix, const std::exception& error) {
  CustomMetricFailure f;
  f.message = prefix + error.what();
  return f;
}
}  // namespace

void SaveCustomMetricUseCase::writeLocal(const SaveCustomMetricParams& params) {
  store_->saveCustomMetric(params.metric);
  invalidateMetricQueryCache();
  getLogger().debug(logTag() + ": Saved metric to local: " + params.metric.name);
}

CustomMetricFailure SaveCustomMetricUseCase::mapFailure(const std::exception& error) const {
  return customMetricFailure("Failed to save metric: ", error);
}

void UpdateCustomMetricUseCase::writeLocal(const UpdateCustomMetricParams& params) {
  store_->updateCustomMetric(params.oldMetric, params.newMetric);
  invalidateMetricQueryCache();
  getLogger().debug(logTag() + ": Updated metric in local: " + params.newMetric.name);
}

CustomMetricFailure UpdateCustomMetricUseCase::mapFailure(const std::exception& error) const {
  return customMetricFailure("Failed to update metric: ", error);
}

void DeleteCustomMetricUseCase::writeLocal(const DeleteCustomMetricParams& params) {
  store_->deleteCustomMetric(params.metric);
  invalidateMetricQueryCache();
  getLogger().debug(logTag() + ": Deleted metric from local: " + params.metric.name);
}

CustomMetricFailure DeleteCustomMetricUseCase::mapFailure(const std::exception& error) const {
  return customMetricFailure("Failed to delete metric: ", error);
}

std::optional<std::string> DeleteCustomMetricUseCase::iCloudConfigDeleteDomain(const DeleteCustomMetricParams&) const {
  return std::string(tombstone_domain::kCustomMetrics);
}

std::optional<std::string> DeleteCustomMetricUseCase::iCloudConfigDeleteId(const DeleteCustomMetricParams& p) const {
  return p.metric.id;
}

SyncFailure SyncCustomMetricsUseCase::mapFailure(const std::exception& error) const {
  SyncFailure f;
  f.message = std::string("Sync failed: ") + error.what();
  return f;
}

}  // namespace kestrun
