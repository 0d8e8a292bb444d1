#pragma once
// The user's changes of custom metrics as local-first use cases: write through the store, drop the cached
// metric query results, and hand the change to the iCloud mirror when the data folder is on iCloud Drive.
// They answer a Result and never throw.
#include <memory>
#include <optional>
#include <string>

#include "core/data/result.h"
#include "core/features/custom_metrics/custom_metric.h"
#include "core/settings/local_first/local_first_list_sync_use_case.h"
#include "core/settings/local_first/local_first_write_use_case.h"

namespace kestrun {

struct SaveCustomMetricParams {
  CustomMetric metric;
};
struct UpdateCustomMetricParams {
  CustomMetric oldMetric;  // as stored
  CustomMetric newMetric;
};
struct DeleteCustomMetricParams {
  CustomMetric metric;
};
struct CustomMetricFailure : Failure {};
struct SyncResult {
  bool fromCloud = false;
  int count = 0;
};
struct SyncFailure : Failure {};

class SaveCustomMetricUseCase : public LocalFirstWriteUseCase<SaveCustomMetricParams, CustomMetricFailure> {
 public:
  explicit SaveCustomMetricUseCase(std::shared_ptr<AbstractCustomMetricRepository> store) : store_(std::move(store)) {}

 protected:
  void writeLocal(const SaveCustomMetricParams& params) override;
  CustomMetricFailure mapFailure(const std::exception& error) const override;
  std::string logTag() const override { return "SaveCustomMetricUseCase"; }

 private:
  std::shared_ptr<AbstractCustomMetricRepository> store_;
};

class UpdateCustomMetricUseCase : public LocalFirstWriteUseCase<UpdateCustomMetricParams, CustomMetricFailure> {
 public:
  explicit UpdateCustomMetricUseCase(std::shared_ptr<AbstractCustomMetricRepository> store)
      : store_(std::move(store)) {}

 protected:
  void writeLocal(const UpdateCustomMetricParams& params) override;
  CustomMetricFailure mapFailure(const std::exception& error) const override;
  std::string logTag() const override { return "UpdateCustomMetricUseCase"; }

 private:
  std::shared_ptr<AbstractCustomMetricRepository> store_;
};

// Records the deletion under "customMetrics" on iCloud Drive so the mirror does not bring the metric back.
class DeleteCustomMetricUseCase : public LocalFirstWriteUseCase<DeleteCustomMetricParams, CustomMetricFailure> {
 public:
  explicit DeleteCustomMetricUseCase(std::shared_ptr<AbstractCustomMetricRepository> store)
      : store_(std::move(store)) {}

 protected:
  void writeLocal(const DeleteCustomMetricParams& params) override;
  CustomMetricFailure mapFailure(const std::exception& error) const override;
  std::string logTag() const override { return "DeleteCustomMetricUseCase"; }
  std::optional<std::string> iCloudConfigDeleteDomain(const DeleteCustomMetricParams&) const override;
  std::optional<std::string> iCloudConfigDeleteId(const DeleteCustomMetricParams& params) const override;

 private:
  std::shared_ptr<AbstractCustomMetricRepository> store_;
};

// Loads the local list and reports its size; hosted sync is off, so the result never comes from the cloud.
class SyncCustomMetricsUseCase : public LocalFirstListSyncUseCase<CustomMetric, SyncResult, SyncFailure> {
 public:
  explicit SyncCustomMetricsUseCase(std::shared_ptr<AbstractCustomMetricRepository> store)
      : store_(std::move(store)) {}

 protected:
  std::vector<CustomMetric> loadLocal() override { return store_->getCustomMetrics(); }
  std::string logTag() const override { return "SyncCustomMetricsUseCase"; }
  std::string entityLabel() const override { return "metrics"; }
  SyncResult buildResult(bool fromCloud, int count) const override { return {fromCloud, count}; }
  SyncFailure mapFailure(const std::exception& error) const override;

 private:
  std::shared_ptr<AbstractCustomMetricRepository> store_;
};

}  // namespace kestrun
