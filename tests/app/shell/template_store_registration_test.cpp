// The running app's workout templates: the start-up registers the SQLite store under the repository
// interface, with its three write use cases sharing it.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/shell/dependency_injection.h"
#include "core/data/database/kestrun_database.h"
#include "core/features/planning/templates/sqlite_training_session_template_repository.h"
#include "core/features/planning/templates/usecases/training_session_template_use_cases.h"
#include "core/kernel/service_container.h"

namespace kestrun {
namespace {

TEST(TemplateRepositoryRegistration, TheAppRegistersTheStoreAndItsUseCases) {
  QTemporaryDir dir;
  auto& c = ServiceContainer::instance();
  c.deleteAll();
  auto database = c.put(std::make_shared<KestrunDatabase>(dir.path().toStdString()));
  initializeDependencies();
  const auto store = c.find<AbstractTrainingSessionTemplateRepository>();
  EXPECT_NE(std::dynamic_pointer_cast<SqliteTrainingSessionTemplateRepository>(store), nullptr);
  EXPECT_EQ(store, c.find<AbstractTrainingSessionTemplateRepository>());
  EXPECT_TRUE(c.isRegistered<UpdateTrainingSessionTemplateUseCase>() && c.isRegistered<DeleteTrainingSessionTemplateUseCase>());
  TrainingSessionTemplate fresh("", "Hill repeats", WorkoutType::run, DateTime::local(2025, 1, 1));
  ASSERT_TRUE(c.find<SaveTrainingSessionTemplateUseCase>()->call({fresh}).isSuccess());
  const auto list = store->getTemplates();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].title, "Hill repeats");
  EXPECT_FALSE(list[0].id.empty());
  database->close();
  c.deleteAll();
}

}  // namespace
}  // namespace kestrun
