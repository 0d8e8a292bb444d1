#include "core/features/tags/tag_use_cases.h"

#include <functional>

#include "core/features/tags/sql_tag_repository.h"
#include "core/data/database/kestrun_database.h"
#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/local_first/icloud_config_sync.h"

namespace kestrun {
namespace {

struct TagWriteTexts {
  std::string useCase, successLog, failureLog, failureMessage;
};

TagResult runTagWrite(const TagWriteTexts& t, const std::string& id, const std::function<void()>& write,
                      bool notify = true) {
  try {
    write();
    if (notify) notifyCloudSyncWrite();
    LogManager::logger().info(t.useCase + t.successLog + id);
    return TagResult::success({});
  } catch (...) {
    const std::string error = exceptionMessage(std::current_exception());
    LogManager::logger().error(t.useCase + t.failureLog + id, error);
    return TagResult::failure({t.failureMessage + error});
  }
}

}  // namespace

AssignTagToSessionUseCase::AssignTagToSessionUseCase(std::shared_ptr<AbstractTagRepository> repository)
    : repository_(std::move(repository)) {}

TagResult AssignTagToSessionUseCase::call(const AssignTagToSessionParams& params) const {
  return runTagWrite({"AssignTagToSessionUseCase", ": Assigned tag ", ": Failed to assign tag ", "Failed to assign tag: "},
                     params.tag.id, [&] { repository_->insertTag(params.tag); });
}

RemoveTagFromSessionUseCase::RemoveTagFromSessionUseCase(std::shared_ptr<AbstractTagRepository> repository)
    : repository_(std::move(repository)) {}

TagResult RemoveTagFromSessionUseCase::call(const RemoveTagFromSessionParams& params) const {
  return runTagWrite({"RemoveTagFromSessionUseCase", ": Removed tag assignment ", ": Failed to remove tag assignment ",
                      "Failed to remove tag: "},
                     params.id, [&] { repository_->deleteTag(params.id); });
}

SaveAbstractTagUseCase::SaveAbstractTagUseCase(std::shared_ptr<AbstractTagRepository> repository)
    : repository_(std::move(repository)) {}

TagResult SaveAbstractTagUseCase::call(const SaveAbstractTagParams& params) const {
  return runTagWrite({"SaveAbstractTagUseCase", ": Saved abstract tag ", ": Failed to save abstract tag ",
                      "Failed to save tag: "},
                     params.tag.id, [&] { repository_->insertAbstractTag(params.tag); });
}

UpdateAbstractTagUseCase::UpdateAbstractTagUseCase(std::shared_ptr<AbstractTagRepository> repository)
    : repository_(std::move(repository)) {}

TagResult UpdateAbstractTagUseCase::call(const UpdateAbstractTagParams& params) const {
  return runTagWrite({"UpdateAbstractTagUseCase", ": Updated abstract tag ", ": Failed to update abstract tag ",
                      "Failed to update tag: "},
                     params.id, [&] { repository_->updateAbstractTag(params.id, params.tag); });
}

DeleteAbstractTagUseCase::DeleteAbstractTagUseCase(std::shared_ptr<AbstractTagRepository> repository)
    : repository_(std::move(repository)) {}

TagResult DeleteAbstractTagUseCase::call(const DeleteAbstractTagParams& params) const {
  return runTagWrite({"DeleteAbstractTagUseCase", ": Deleted abstract tag ", ": Failed to delete abstract tag ",
                      "Failed to delete tag: "},
                     params.id, [&] { repository_->deleteAbstractTag(params.id); });
}

AssignTagToTemplateUseCase::AssignTagToTemplateUseCase(std::shared_ptr<KestrunDatabase> database)
    : database_(std::move(database)) {}

TagResult AssignTagToTemplateUseCase::call(const AssignTagToTemplateParams& params) const {
  return runTagWrite({"AssignTagToTemplateUseCase", ": Assigned tag ", ": Failed to assign tag ",
                      "Failed to assign tag to template: "},
                     params.abstractTagId + " to template " + params.templateId,
                     [&] { addTemplateTag(*database_, params.templateId, params.abstractTagId); }, false);
}

RemoveTagFromTemplateUseCase::RemoveTagFromTemplateUseCase(std::shared_ptr<KestrunDatabase> database)
    : database_(std::move(database)) {}

TagResult RemoveTagFromTemplateUseCase::call(const RemoveTagFromTemplateParams& params) const {
  return runTagWrite({"RemoveTagFromTemplateUseCase", ": Removed tag ", ": Failed to remove tag ",
                      "Failed to remove tag from template: "},
                     params.abstractTagId + " from template " + params.templateId,
                     [&] { removeTemplateTag(*database_, params.templateId, params.abstractTagId); }, false);
}

void removeTag(const std::string& id) {
  const TagResult result = ServiceContainer::instance().find<RemoveTagFromSessionUseCase>()->call({id});
  if (result.isFailure()) {
    const std::string& message = result.failure().message;
    throw std::runtime_error(message.empty() ? "Failed to remove tag" : message);
  }
}

}  // namespace kestrun
