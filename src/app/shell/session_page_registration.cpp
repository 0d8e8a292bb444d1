#include "app/shell/session_page_registration.h"

#include "core/features/tags/sql_tag_repository.h"
#include "core/features/tags/tag_use_cases.h"
#include "core/features/tags/tags_notifier.h"
#include "core/data/database/kestrun_database.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"
#include "ui/features/training/details/manual_session_import.h"

namespace kestrun {

void registerTagUseCases(ServiceContainer& c) {
  c.lazyPut<AssignTagToSessionUseCase>(
      [&c] { return std::make_shared<AssignTagToSessionUseCase>(c.find<AbstractTagRepository>()); });
  c.lazyPut<RemoveTagFromSessionUseCase>(
      [&c] { return std::make_shared<RemoveTagFromSessionUseCase>(c.find<AbstractTagRepository>()); });
  c.lazyPut<SaveAbstractTagUseCase>(
      [&c] { return std::make_shared<SaveAbstractTagUseCase>(c.find<AbstractTagRepository>()); });
  c.lazyPut<UpdateAbstractTagUseCase>(
      [&c] { return std::make_shared<UpdateAbstractTagUseCase>(c.find<AbstractTagRepository>()); });
  c.lazyPut<DeleteAbstractTagUseCase>(
      [&c] { return std::make_shared<DeleteAbstractTagUseCase>(c.find<AbstractTagRepository>()); });
  c.lazyPut<AssignTagToTemplateUseCase>(
      [&c] { return std::make_shared<AssignTagToTemplateUseCase>(c.find<KestrunDatabase>()); });
  c.lazyPut<RemoveTagFromTemplateUseCase>(
      [&c] { return std::make_shared<RemoveTagFromTemplateUseCase>(c.find<KestrunDatabase>()); });
}

std::shared_ptr<TagsNotifier> makeTagsNotifier(ServiceContainer& c) {
  auto repository = std::dynamic_pointer_cast<SqlTagRepository>(c.find<AbstractTagRepository>());
  if (!repository) return nullptr;
  return std::make_shared<TagsNotifier>(repository, c.find<SaveAbstractTagUseCase>(), c.find<UpdateAbstractTagUseCase>());
}

void registerSessionPage(ServiceContainer& c) {
  c.put<TrainingSessionDetailsOpener>(std::make_shared<SessionPageOpener>());
}

void runImportTrainingSessionCommand(QWidget* context) {
  try {
    manualImportTrainingSession(context);
  } catch (const std::exception& e) {
    LogManager::logger().error("Importing training sessions failed", std::string(e.what()));
  }
}

}  // namespace kestrun
