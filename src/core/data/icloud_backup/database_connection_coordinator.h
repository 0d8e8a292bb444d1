#pragma once
// Closes and reopens the two stores registered in the service container around a restore's swap.
#include <functional>
#include <memory>
#include <string>

#include "core/data/icloud_backup/restore_icloud_backup_use_case.h"

namespace kestrun {

class ServiceContainer;
class KestrunDatabase;
class AbstractDuckDbService;

class ServiceContainerDatabaseConnectionCoordinator final : public DatabaseConnectionCoordinator {
 public:
  struct Factories {
    std::function<std::shared_ptr<KestrunDatabase>()> database;       // default: the app's database
    std::function<std::shared_ptr<AbstractDuckDbService>()> sampleStore;  // default: a new DuckDBService
  };
  ServiceContainerDatabaseConnectionCoordinator(ServiceContainer& container, Factories factories = {},
                                                WaitClock* clock = nullptr);

  DatabaseConnectionRestoreState closeRegisteredDatabases(const std::optional<std::string>& localDuckDbFile,
                                                          const std::string& localSqliteFile) override;
  void reinitializeAfterRestore(bool duckDbRestored, bool reinitialize,
                                const DatabaseConnectionRestoreState& state) override;
  void recoverAfterFailure(const DatabaseConnectionRestoreState& state) override;

 private:
  ServiceContainer& container_;
  Factories factories_;
  WaitClock* clock_;
};

}  // namespace kestrun
