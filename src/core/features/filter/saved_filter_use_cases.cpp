#include "core/features/filter/saved_filter_use_cases.h"

#include "core/features/filter/abstract_kestrun_filter_repository.h"
#include "core/settings/local_first/tombstone_domains.h"

namespace kestrun {
namespace {
template <class F>
F savedFilterFailure(const std::string& prefix, const std::exception& error) {
  F f;
  f.message = prefix + error.what();
  return f;
}
}  // namespace

void SaveFilterUseCase::writeLocal(const SaveFilterParams& params) {
  repository_->saveFilter(params.name, params.filters);
  getLogger().debug(logTag() + ": Saved filter to local: " + params.name);
}

SaveFilterFailure SaveFilterUseCase::mapFailure(const std::exception& error) const {
  return savedFilterFailure<SaveFilterFailure>("Failed to save filter: ", error);
}

void DeleteFilterUseCase::writeLocal(const DeleteFilterParams& params) {
  repository_->deleteFilter(params.id);
  getLogger().debug(logTag() + ": Deleted filter from local: " + params.id);
}

DeleteFilterFailure DeleteFilterUseCase::mapFailure(const std::exception& error) const {
  return savedFilterFailure<DeleteFilterFailure>("Failed to delete filter: ", error);
}

std::optional<std::string> DeleteFilterUseCase::iCloudConfigDeleteDomain(const DeleteFilterParams&) const {
  return std::string(tombstone_domain::kFilters);
}

std::optional<std::string> DeleteFilterUseCase::iCloudConfigDeleteId(const DeleteFilterParams& params) const {
  return params.id;
}

SyncFiltersUseCase::SyncFiltersUseCase(std::shared_ptr<AbstractKestrunFilterRepository> repository)
    : repository_(std::move(repository)) {}

std::vector<SavedKestrunFilter> SyncFiltersUseCase::loadLocal() { return repository_->getFilters(); }

SyncFiltersFailure SyncFiltersUseCase::mapFailure(const std::exception& error) const {
  return savedFilterFailure<SyncFiltersFailure>("Sync failed: ", error);
}

}  // namespace kestrun
