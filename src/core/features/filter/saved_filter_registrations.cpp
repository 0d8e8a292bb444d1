#include "core/features/filter/saved_filter_registrations.h"

#include "core/common/uuid.h"
#include "core/features/filter/saved_filter_use_cases.h"
#include "core/features/filter/sqlite_kestrun_filter_repository.h"
#include "core/kernel/service_container.h"

namespace kestrun {

void registerSavedFilterServices(ServiceContainer& c, std::shared_ptr<sql::Database> database,
                                 const std::string& settingsFolder) {
  std::shared_ptr<AbstractKestrunFilterRepository> repository =
      std::make_shared<SqliteKestrunFilterRepository>(std::move(database), settingsFolder, c.tryFind<UuidGenerator>());
  c.lazyPut<AbstractKestrunFilterRepository>([repository] { return repository; });
  c.lazyPut<AbstractKestrunFilterRepository>([repository] { return repository; }, "cloud");
  c.lazyPut<SyncFiltersUseCase>([repository] { return std::make_shared<SyncFiltersUseCase>(repository); });
  c.lazyPut<SaveFilterUseCase>([repository] { return std::make_shared<SaveFilterUseCase>(repository); });
  c.lazyPut<DeleteFilterUseCase>([repository] { return std::make_shared<DeleteFilterUseCase>(repository); });
}

}  // namespace kestrun
