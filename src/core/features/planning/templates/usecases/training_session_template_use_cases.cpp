#include "core/features/planning/templates/usecases/training_session_template_use_cases.h"

#include "core/features/planning/templates/abstract_training_session_template_repository.h"
#include "core/settings/local_first/tombstone_domains.h"

namespace kestrun {
namespace {
template <class F>
F templateFailure(const std::string& prefix, const std::exception& error) {
  F f;
  f.message = prefix + error.what();
  return f;
}
}  // namespace

void SaveTrainingSessionTemplateUseCase::writeLocal(const SaveTrainingSessionTemplateParams& params) {
  repository_->saveTemplate(params.tmpl);
  // The id given (empty for a new template), not the one the repository chose.
  getLogger().debug(logTag() + ": Saved template to local: " + params.tmpl.id);
}

SaveTrainingSessionTemplateFailure SaveTrainingSessionTemplateUseCase::mapFailure(const std::exception& error) const {
  return templateFailure<SaveTrainingSessionTemplateFailure>("Failed to save template: ", error);
}

void UpdateTrainingSessionTemplateUseCase::writeLocal(const UpdateTrainingSessionTemplateParams& params) {
  repository_->updateTemplate(params.tmpl);
  getLogger().debug(logTag() + ": Updated template in local: " + params.tmpl.id);
}

UpdateTrainingSessionTemplateFailure UpdateTrainingSessionTemplateUseCase::mapFailure(const std::exception& error) const {
  return templateFailure<UpdateTrainingSessionTemplateFailure>("Failed to update template: ", error);
}

void DeleteTrainingSessionTemplateUseCase::writeLocal(const DeleteTrainingSessionTemplateParams& params) {
  repository_->deleteTemplate(params.id);
  getLogger().debug(logTag() + ": Deleted template from local: " + params.id);
}

DeleteTrainingSessionTemplateFailure DeleteTrainingSessionTemplateUseCase::mapFailure(const std::exception& error) const {
  return templateFailure<DeleteTrainingSessionTemplateFailure>("Failed to delete template: ", error);
}

std::optional<std::string> DeleteTrainingSessionTemplateUseCase::iCloudConfigDeleteDomain(
    const DeleteTrainingSessionTemplateParams&) const {
  return std::string(tombstone_domain::kTrainingTemplates);
}

std::optional<std::string> DeleteTrainingSessionTemplateUseCase::iCloudConfigDeleteId(
    const DeleteTrainingSessionTemplateParams& params) const {
  return params.id;
}

}  // namespace kestrun
