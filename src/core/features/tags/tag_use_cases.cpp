#include "core/features/tags/tag_use_cases.h"

#include <functional>

#include "core/features/tags/sql_tag_repository.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/local_first/icloud_config_sync.h"

namespace kestrun {
namespace {

struct TagWriteTexts {
  std::string useCase, successLog, failureLog, failureMessage;
};

TagResult runTagWrite(const TagWriteTexts& t, const std::string& id, const std::function<void()>& write) {
  try {
    write();
    notifyCloudSyncWrite();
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

}  // namespace kestrun
