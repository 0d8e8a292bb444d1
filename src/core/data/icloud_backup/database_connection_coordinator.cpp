#include "core/data/icloud_backup/database_connection_coordinator.h"

#include "core/data/backup/file_verification_utils.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/duckdb/duckdb_service.h"
#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {

ServiceContainerDatabaseConnectionCoordinator::ServiceContainerDatabaseConnectionCoordinator(
    ServiceContainer& container, Factories factories, WaitClock* clock)
    : container_(container), factories_(std::move(factories)), clock_(clock ? clock : &WaitClock::system()) {
  if (!factories_.database) factories_.database = [] { return std::make_shared<KestrunDatabase>(); };
  if (!factories_.sampleStore) factories_.sampleStore = [] { return std::make_shared<DuckDBService>(); };
}

DatabaseConnectionRestoreState ServiceContainerDatabaseConnectionCoordinator::closeRegisteredDatabases(
    const std::optional<std::string>& localDuckDbFile, const std::string& localSqliteFile) {
  Logger& log = getLogger();
  DatabaseConnectionRestoreState state;
  if (auto database = container_.tryFind<KestrunDatabase>()) {
    try {
      database->select("PRAGMA wal_checkpoint(TRUNCATE)");
      log.info("SQLite WAL checkpoint completed");
    } catch (const std::exception& e) {
      log.warning("SQLite WAL checkpoint failed", e.what());
    }
    database->close();
    log.info("SQLite database connection closed");
    FileVerificationUtils::waitForFileHandleRelease(localSqliteFile, *clock_);
    container_.remove<KestrunDatabase>();
    state.sqliteWasOpen = true;
  }
  if (auto sampleStore = container_.tryFind<AbstractDuckDbService>()) {
    try {
      sampleStore->close();
      log.info("DuckDB connection closed");
    } catch (const std::exception& e) {
      log.warning("Error closing DuckDB connection", e.what());
    }
    container_.remove<AbstractDuckDbService>();
    try {
      const std::string path = localDuckDbFile ? *localDuckDbFile : factories_.sampleStore()->getDatabasePath();
      FileVerificationUtils::waitForFileHandleRelease(path, *clock_);
    } catch (const std::exception& e) {
      log.warning("Could not verify DuckDB file handle release (non-critical)", e.what());
    }
    state.duckDbWasOpen = true;
  }
  return state;
}

void ServiceContainerDatabaseConnectionCoordinator::reinitializeAfterRestore(
    bool duckDbRestored, bool reinitialize, const DatabaseConnectionRestoreState& state) {
  Logger& log = getLogger();
  if (state.sqliteWasOpen && reinitialize) {
    try {
      log.info("Reinitializing SQLite database connection...");
      auto database = factories_.database();
      const bool ready = FileVerificationUtils::waitForDatabaseReady(
          [&] {
            if (database->select("SELECT 1 as test").empty()) throw StateError("no row");
          },
          *clock_);
      if (!ready) {
        database->close();
        throw StateError("SQLite database failed to become ready after timeout");
      }
      log.info("SQLite database connection test successful");
      container_.put(database);
      log.info("SQLite database reinitialized successfully");
    } catch (const std::exception& e) {
      log.error("Failed to reinitialize SQLite database", e.what());
      throw StateError(std::string("Failed to reinitialize SQLite database: ") + e.what());
    }
  } else if (reinitialize) {
    log.info("Skipping SQLite reinitialization (early restore before DB was opened)");
  } else {
    log.info("Skipping SQLite reinitialization (caller will rebuild via soft restart)");
  }
  // The sample store is reopened whenever it was open, replaced or not, as the recovery does: otherwise a
  // backup preflight would leave the session without it.
  if (!reinitialize) {
    if (duckDbRestored) log.info("Skipping DuckDB reinitialization (caller will rebuild via soft restart)");
    return;
  }
  if (!state.duckDbWasOpen) {
    if (duckDbRestored) log.info("Skipping DuckDB reinitialization (early restore before DB was opened)");
    return;
  }
  try {
    log.info("Reinitializing DuckDB...");
    auto sampleStore = factories_.sampleStore();
    sampleStore->initialize();
    container_.put<AbstractDuckDbService>(sampleStore);
    log.info("DuckDB reinitialized successfully");
  } catch (const std::exception& e) {
    log.warning("Failed to reinitialize DuckDB after restore", e.what());
  }
}

void ServiceContainerDatabaseConnectionCoordinator::recoverAfterFailure(const DatabaseConnectionRestoreState& state) {
  Logger& log = getLogger();
  if (state.sqliteWasOpen && !container_.isRegistered<KestrunDatabase>()) {
    try {
      auto database = factories_.database();
      database->ensureOpen();
      container_.put(database);
      log.info("SQLite database connection recovered after restore failure");
    } catch (const std::exception& e) {
      log.error("Failed to recover SQLite database connection", e.what());
    }
  }
  if (state.duckDbWasOpen && !container_.isRegistered<AbstractDuckDbService>()) {
    try {
      auto sampleStore = factories_.sampleStore();
      sampleStore->initialize();
      container_.put<AbstractDuckDbService>(sampleStore);
      log.info("DuckDB connection recovered after restore failure");
    } catch (const std::exception& e) {
      log.error("Failed to recover DuckDB connection", e.what());
    }
  }
}

}  // namespace kestrun
