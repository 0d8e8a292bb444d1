#pragma once
// The screens' writes of workout templates as local-first use cases: write through the repository, then hand
// the change to the iCloud mirror when the data folder is on iCloud Drive. They answer a Result and never throw.
#include <memory>
#include <optional>
#include <string>

#include "core/data/result.h"
#include "core/features/planning/templates/training_session_template.h"
#include "core/settings/local_first/local_first_write_use_case.h"

namespace kestrun {

class AbstractTrainingSessionTemplateRepository;

struct SaveTrainingSessionTemplateParams {
  TrainingSessionTemplate tmpl;
};
struct UpdateTrainingSessionTemplateParams {
  TrainingSessionTemplate tmpl;
};
struct DeleteTrainingSessionTemplateParams {
  std::string id;
};

struct SaveTrainingSessionTemplateFailure : Failure {};
struct UpdateTrainingSessionTemplateFailure : Failure {};
struct DeleteTrainingSessionTemplateFailure : Failure {};

class SaveTrainingSessionTemplateUseCase
    : public LocalFirstWriteUseCase<SaveTrainingSessionTemplateParams, SaveTrainingSessionTemplateFailure> {
 public:
  explicit SaveTrainingSessionTemplateUseCase(std::shared_ptr<AbstractTrainingSessionTemplateRepository> repository)
      : repository_(std::move(repository)) {}

 protected:
  void writeLocal(const SaveTrainingSessionTemplateParams& params) override;
  SaveTrainingSessionTemplateFailure mapFailure(const std::exception& error) const override;
  std::string logTag() const override { return "SaveTrainingSessionTemplateUseCase"; }

 private:
  std::shared_ptr<AbstractTrainingSessionTemplateRepository> repository_;
};

class UpdateTrainingSessionTemplateUseCase
    : public LocalFirstWriteUseCase<UpdateTrainingSessionTemplateParams, UpdateTrainingSessionTemplateFailure> {
 public:
  explicit UpdateTrainingSessionTemplateUseCase(std::shared_ptr<AbstractTrainingSessionTemplateRepository> repository)
      : repository_(std::move(repository)) {}

 protected:
  void writeLocal(const UpdateTrainingSessionTemplateParams& params) override;
  UpdateTrainingSessionTemplateFailure mapFailure(const std::exception& error) const override;
  std::string logTag() const override { return "UpdateTrainingSessionTemplateUseCase"; }

 private:
  std::shared_ptr<AbstractTrainingSessionTemplateRepository> repository_;
};

// A delete leaves the id's tombstone in the "trainingTemplates" domain on iCloud Drive, so the mirror's merge
// does not bring the template back.
class DeleteTrainingSessionTemplateUseCase
    : public LocalFirstWriteUseCase<DeleteTrainingSessionTemplateParams, DeleteTrainingSessionTemplateFailure> {
 public:
  explicit DeleteTrainingSessionTemplateUseCase(std::shared_ptr<AbstractTrainingSessionTemplateRepository> repository)
      : repository_(std::move(repository)) {}

 protected:
  void writeLocal(const DeleteTrainingSessionTemplateParams& params) override;
  DeleteTrainingSessionTemplateFailure mapFailure(const std::exception& error) const override;
  std::string logTag() const override { return "DeleteTrainingSessionTemplateUseCase"; }
  std::optional<std::string> iCloudConfigDeleteDomain(const DeleteTrainingSessionTemplateParams& params) const override;
  std::optional<std::string> iCloudConfigDeleteId(const DeleteTrainingSessionTemplateParams& params) const override;

 private:
  std::shared_ptr<AbstractTrainingSessionTemplateRepository> repository_;
};

}  // namespace kestrun
