#include "core/features/dashboard/dashboard_use_cases.h"

#include "core/features/dashboard/data/abstract_dashboard_repository.h"
#include "core/settings/local_first/tombstone_domains.h"

namespace kestrun {
namespace {
template <class F>
F failureWith(const std::string& prefix, const std::exception& error) {
  F f;
  f.message = prefix + error.what();
  return f;
}
}  // namespace

void SaveDashboardUseCase::writeLocal(const SaveDashboardParams& params) {
  repository_->saveSingleDashboard(params.dashboard);
  getLogger().debug(logTag() + ": Saved dashboard to local: " + params.dashboard.name);
}

SaveDashboardFailure SaveDashboardUseCase::mapFailure(const std::exception& error) const {
  return failureWith<SaveDashboardFailure>("Failed to save dashboard: ", error);
}

void UpdateDashboardUseCase::writeLocal(const UpdateDashboardParams& params) {
  repository_->replaceDashboard(params.oldDashboard.id, params.newDashboard);
  getLogger().debug(logTag() + ": Updated dashboard in local: " + params.newDashboard.name);
}

UpdateDashboardFailure UpdateDashboardUseCase::mapFailure(const std::exception& error) const {
  return failureWith<UpdateDashboardFailure>("Failed to update dashboard: ", error);
}

std::optional<std::string> UpdateDashboardUseCase::iCloudConfigDeleteDomain(const UpdateDashboardParams& p) const {
  if (p.newDashboard.id == p.oldDashboard.id) return std::nullopt;
  return std::string(tombstone_domain::kDashboards);
}

std::optional<std::string> UpdateDashboardUseCase::iCloudConfigDeleteId(const UpdateDashboardParams& p) const {
  if (p.newDashboard.id == p.oldDashboard.id) return std::nullopt;
  return p.oldDashboard.id;
}

void DeleteDashboardUseCase::writeLocal(const DeleteDashboardParams& params) {
  if (repository_->deleteDashboard(params.dashboardId))
    getLogger().debug(logTag() + ": Deleted dashboard from local: " + params.dashboardId);
  else
    getLogger().warning(logTag() + ": Dashboard not found in local: " + params.dashboardId);
}

DeleteDashboardFailure DeleteDashboardUseCase::mapFailure(const std::exception& error) const {
  return failureWith<DeleteDashboardFailure>("Failed to delete dashboard: ", error);
}

std::optional<std::string> DeleteDashboardUseCase::iCloudConfigDeleteDomain(const DeleteDashboardParams&) const {
  return std::string(tombstone_domain::kDashboards);
}

std::optional<std::string> DeleteDashboardUseCase::iCloudConfigDeleteId(const DeleteDashboardParams& p) const {
  return p.dashboardId;
}

std::vector<Dashboard> SyncDashboardsUseCase::loadLocal() { return repository_->loadDashboards(); }

SyncDashboardsFailure SyncDashboardsUseCase::mapFailure(const std::exception& error) const {
  return failureWith<SyncDashboardsFailure>("Sync failed: ", error);
}

}  // namespace kestrun
