#include "core/features/scripting/usecases/custom_script_use_cases.h"

#include "core/logging/kestrun_logger.h"
#include "core/metric_query/metric_query_cache.h"
#include "core/settings/local_first/tombstone_domains.h"

namespace kestrun {

void SaveCustomScriptUseCase::writeLocal(const SaveCustomScriptParams& params) {
  local_->saveScript(params.name, params.script, params.scriptType, params.usedMetrics,
                     params.resultQuerableVariables);
  invalidateMetricQueryCache();
  getLogger().debug(logTag() + ": Saved script to local: " + params.name);
}

SaveCustomScriptFailure SaveCustomScriptUseCase::mapFailure(const std::exception& error) const {
  SaveCustomScriptFailure failure;
  failure.message = std::string("Failed to save script: ") + error.what();
  return failure;
}

void DeleteCustomScriptUseCase::writeLocal(const DeleteCustomScriptParams& params) {
  local_->deleteScript(params.id);
  invalidateMetricQueryCache();
  getLogger().debug(logTag() + ": Deleted script from local: " + params.id);
}

DeleteCustomScriptFailure DeleteCustomScriptUseCase::mapFailure(const std::exception& error) const {
  DeleteCustomScriptFailure failure;
  failure.message = std::string("Failed to delete script: ") + error.what();
  return failure;
}

std::optional<std::string> DeleteCustomScriptUseCase::iCloudConfigDeleteDomain(const DeleteCustomScriptParams&) const {
  return std::string(tombstone_domain::kCustomScripts);
}

std::optional<std::string> DeleteCustomScriptUseCase::iCloudConfigDeleteId(const DeleteCustomScriptParams& params) const {
  return params.id;
}

}  // namespace kestrun
