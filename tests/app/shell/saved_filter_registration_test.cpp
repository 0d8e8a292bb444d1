// The running app's saved filters: the start-up registers one store under both keys with its use cases, and
// the screen registrations put the dialogs behind the filter editor's menu.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/shell/dependency_injection.h"
#include "app/shell/screen_registrations.h"
#include "core/data/database/kestrun_database.h"
#include "core/features/filter/abstract_kestrun_filter_repository.h"
#include "core/features/filter/saved_filter_use_cases.h"
#include "core/kernel/service_container.h"
#include "ui/features/filter/saved_filter_dialogs.h"
#include "ui/navigation/navigation_registry.h"
#include "ui/navigation/tag_openers.h"
#include "ui/shared/widget_editor/filter_input_factory.h"

namespace kestrun {
namespace {

TEST(SavedFilterRegistration, TheAppRegistersTheStoreAndTheEditorsDialogs) {
  QTemporaryDir dir;
  auto& c = ServiceContainer::instance();
  c.deleteAll();
  auto database = c.put(std::make_shared<KestrunDatabase>(dir.path().toStdString()));
  initializeDependencies();
  const auto store = c.find<AbstractKestrunFilterRepository>();
  EXPECT_EQ(store, c.find<AbstractKestrunFilterRepository>("cloud"));
  EXPECT_TRUE(c.isRegistered<SaveFilterUseCase>() && c.isRegistered<DeleteFilterUseCase>() &&
              c.isRegistered<SyncFiltersUseCase>());
  EXPECT_TRUE(store->getFilters().empty());

  registerSavedFilterDialogs(nullptr);
  NavigationRegistry registry;
  registerScreens(registry);
  EXPECT_NE(std::dynamic_pointer_cast<KestrunSavedFilterDialogs>(registeredSavedFilterDialogs()), nullptr);
  registerSavedFilterDialogs(nullptr);
  registerFilterInputFactory({});
  tagOpeners().reset();
  database->close();
  c.deleteAll();
}

}  // namespace
}  // namespace kestrun
