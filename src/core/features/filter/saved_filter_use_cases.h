#pragma once
// The screens' writes of saved filters as local-first use cases: write through the repository, then hand the
// change to the iCloud mirror when the data folder is on iCloud Drive. They answer a Result and never throw.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/result.h"
#include "core/features/filter/saved_kestrun_filter.h"
#include "core/settings/local_first/local_first_list_sync_use_case.h"
#include "core/settings/local_first/local_first_write_use_case.h"

namespace kestrun {

class AbstractKestrunFilterRepository;

struct SaveFilterParams {
  std::string name;
  std::vector<KestrunFilter> filters;
};
struct DeleteFilterParams {
  std::string id;
};

struct SaveFilterFailure : Failure {};
struct DeleteFilterFailure : Failure {};
struct SyncFiltersFailure : Failure {};
struct SyncFiltersResult {
  int count = 0;
};

class SaveFilterUseCase : public LocalFirstWriteUseCase<SaveFilterParams, SaveFilterFailure> {
 public:
  explicit SaveFilterUseCase(std::shared_ptr<AbstractKestrunFilterRepository> repository)
      : repository_(std::move(repository)) {}

 protected:
  void writeLocal(const SaveFilterParams& params) override;
  SaveFilterFailure mapFailure(const std::exception& error) const override;
  std::string logTag() const override { return "SaveFilterUseCase"; }

 private:
  std::shared_ptr<AbstractKestrunFilterRepository> repository_;
};

// A delete leaves the id's tombstone in the "filters" domain on iCloud Drive, so the mirror's merge does not
// bring the saved filter back.
class DeleteFilterUseCase : public LocalFirstWriteUseCase<DeleteFilterParams, DeleteFilterFailure> {
 public:
  explicit DeleteFilterUseCase(std::shared_ptr<AbstractKestrunFilterRepository> repository)
      : repository_(std::move(repository)) {}

 protected:
  void writeLocal(const DeleteFilterParams& params) override;
  DeleteFilterFailure mapFailure(const std::exception& error) const override;
  std::string logTag() const override { return "DeleteFilterUseCase"; }
  std::optional<std::string> iCloudConfigDeleteDomain(const DeleteFilterParams& params) const override;
  std::optional<std::string> iCloudConfigDeleteId(const DeleteFilterParams& params) const override;

 private:
  std::shared_ptr<AbstractKestrunFilterRepository> repository_;
};

class SyncFiltersUseCase : public LocalFirstListSyncUseCase<SavedKestrunFilter, SyncFiltersResult, SyncFiltersFailure> {
 public:
  explicit SyncFiltersUseCase(std::shared_ptr<AbstractKestrunFilterRepository> repository);

 protected:
  std::vector<SavedKestrunFilter> loadLocal() override;
  std::string logTag() const override { return "SyncFiltersUseCase"; }
  std::string entityLabel() const override { return "filters"; }
  SyncFiltersResult buildResult(bool, int count) const override { return {count}; }
  SyncFiltersFailure mapFailure(const std::exception& error) const override;

 private:
  std::shared_ptr<AbstractKestrunFilterRepository> repository_;
};

}  // namespace kestrun
