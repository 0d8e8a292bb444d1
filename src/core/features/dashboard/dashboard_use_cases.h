#pragma once
// The user's changes of the stored dashboards and the reload at the home page's start, as local-first use
// cases: write through the repository, then hand the change to the iCloud mirror when the data folder is on
// iCloud Drive. They answer a Result and never throw.
#include <memory>
#include <optional>
#include <string>

#include "core/data/result.h"
#include "core/features/dashboard/dashboard.h"
#include "core/settings/local_first/local_first_list_sync_use_case.h"
#include "core/settings/local_first/local_first_write_use_case.h"

namespace kestrun {

class AbstractDashboardRepository;

struct SaveDashboardParams {
  Dashboard dashboard;
};
struct UpdateDashboardParams {
  Dashboard oldDashboard;
  Dashboard newDashboard;
};
struct DeleteDashboardParams {
  std::string dashboardId;
};

struct SaveDashboardFailure : Failure {};
struct UpdateDashboardFailure : Failure {};
struct DeleteDashboardFailure : Failure {};
struct SyncDashboardsFailure : Failure {};
struct SyncDashboardsResult {
  int count = 0;
};

class SaveDashboardUseCase : public LocalFirstWriteUseCase<SaveDashboardParams, SaveDashboardFailure> {
 public:
  explicit SaveDashboardUseCase(std::shared_ptr<AbstractDashboardRepository> repository)
      : repository_(std::move(repository)) {}

 protected:
  void writeLocal(const SaveDashboardParams& params) override;
  SaveDashboardFailure mapFailure(const std::exception& error) const override;
  std::string logTag() const override { return "SaveDashboardUseCase"; }

 private:
  std::shared_ptr<AbstractDashboardRepository> repository_;
};

// Replaces the old row by the new dashboard in one transaction; a changed id leaves the old id's
// tombstone in the "dashboards" domain on iCloud Drive.
class UpdateDashboardUseCase : public LocalFirstWriteUseCase<UpdateDashboardParams, UpdateDashboardFailure> {
 public:
  explicit UpdateDashboardUseCase(std::shared_ptr<AbstractDashboardRepository> repository)
      : repository_(std::move(repository)) {}

 protected:
  void writeLocal(const UpdateDashboardParams& params) override;
  UpdateDashboardFailure mapFailure(const std::exception& error) const override;
  std::string logTag() const override { return "UpdateDashboardUseCase"; }
  std::optional<std::string> iCloudConfigDeleteDomain(const UpdateDashboardParams& params) const override;
  std::optional<std::string> iCloudConfigDeleteId(const UpdateDashboardParams& params) const override;

 private:
  std::shared_ptr<AbstractDashboardRepository> repository_;
};

// A delete leaves the id's tombstone in the "dashboards" domain on iCloud Drive, so the mirror's merge does
// not bring the dashboard back. Deleting an id no row has is a success (logged as a warning).
class DeleteDashboardUseCase : public LocalFirstWriteUseCase<DeleteDashboardParams, DeleteDashboardFailure> {
 public:
  explicit DeleteDashboardUseCase(std::shared_ptr<AbstractDashboardRepository> repository)
      : repository_(std::move(repository)) {}

 protected:
  void writeLocal(const DeleteDashboardParams& params) override;
  DeleteDashboardFailure mapFailure(const std::exception& error) const override;
  std::string logTag() const override { return "DeleteDashboardUseCase"; }
  std::optional<std::string> iCloudConfigDeleteDomain(const DeleteDashboardParams& params) const override;
  std::optional<std::string> iCloudConfigDeleteId(const DeleteDashboardParams& params) const override;

 private:
  std::shared_ptr<AbstractDashboardRepository> repository_;
};

class SyncDashboardsUseCase : public LocalFirstListSyncUseCase<Dashboard, SyncDashboardsResult, SyncDashboardsFailure> {
 public:
  explicit SyncDashboardsUseCase(std::shared_ptr<AbstractDashboardRepository> repository)
      : repository_(std::move(repository)) {}

 protected:
  std::vector<Dashboard> loadLocal() override;
  std::string logTag() const override { return "SyncDashboardsUseCase"; }
  std::string entityLabel() const override { return "dashboards"; }
  SyncDashboardsResult buildResult(bool fromCloud, int count) const override { return {count}; }
  SyncDashboardsFailure mapFailure(const std::exception& error) const override;

 private:
  std::shared_ptr<AbstractDashboardRepository> repository_;
};

}  // namespace kestrun
