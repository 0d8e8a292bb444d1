#pragma once
// Saving and deleting a custom script as local-first writes: through the store, then the cached metric query
// results are dropped (a script's values feed custom metrics), then the iCloud mirror hears of the change
// when the data folder is on iCloud Drive. They answer a Result and never throw.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/result.h"
#include "core/features/training/sessions/custom_scripts.h"
#include "core/settings/local_first/local_first_write_use_case.h"

namespace kestrun {

// No id: the store finds the script by its name.
struct SaveCustomScriptParams {
  std::string name;
  std::string script;
  ScriptType scriptType = ScriptType::session;
  std::vector<std::string> usedMetrics;
  std::vector<KestrunQuerableMetric> resultQuerableVariables;
};
struct DeleteCustomScriptParams {
  std::string id;
};
struct SaveCustomScriptFailure : Failure {};
struct DeleteCustomScriptFailure : Failure {};

class SaveCustomScriptUseCase : public LocalFirstWriteUseCase<SaveCustomScriptParams, SaveCustomScriptFailure> {
 public:
  // The cloud store is kept for a hosted sync, which this system does not take.
  SaveCustomScriptUseCase(std::shared_ptr<AbstractCustomScriptRepository> localStore,
                          std::shared_ptr<AbstractCustomScriptRepository> cloudStore)
      : local_(std::move(localStore)), cloud_(std::move(cloudStore)) {}

 protected:
  void writeLocal(const SaveCustomScriptParams& params) override;
  SaveCustomScriptFailure mapFailure(const std::exception& error) const override;
  std::string logTag() const override { return "SaveCustomScriptUseCase"; }

 private:
  std::shared_ptr<AbstractCustomScriptRepository> local_;
  std::shared_ptr<AbstractCustomScriptRepository> cloud_;
};

// Leaves a "customScripts" tombstone for the script on iCloud Drive, so the mirror's next merge does not
// bring the deleted script back from the other copy.
class DeleteCustomScriptUseCase
    : public LocalFirstWriteUseCase<DeleteCustomScriptParams, DeleteCustomScriptFailure> {
 public:
  DeleteCustomScriptUseCase(std::shared_ptr<AbstractCustomScriptRepository> localStore,
                            std::shared_ptr<AbstractCustomScriptRepository> cloudStore)
      : local_(std::move(localStore)), cloud_(std::move(cloudStore)) {}

 protected:
  void writeLocal(const DeleteCustomScriptParams& params) override;
  DeleteCustomScriptFailure mapFailure(const std::exception& error) const override;
  std::string logTag() const override { return "DeleteCustomScriptUseCase"; }
  std::optional<std::string> iCloudConfigDeleteDomain(const DeleteCustomScriptParams&) const override;
  std::optional<std::string> iCloudConfigDeleteId(const DeleteCustomScriptParams& params) const override;

 private:
  std::shared_ptr<AbstractCustomScriptRepository> local_;
  std::shared_ptr<AbstractCustomScriptRepository> cloud_;
};

}  // namespace kestrun
