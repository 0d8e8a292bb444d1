#include "core/data/duckdb/duckdb_service.h"

#include <duckdb.h>

#include <QDir>
#include <QFileInfo>

#include "core/config/kestrun_config.h"
#include "core/data/duckdb/duckdb_connection_p.h"
#include "core/data/duckdb/duckdb_migrations.h"
#include "core/data/duckdb/training/training_sample_reader.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/app_directory.h"

namespace kestrun {

DuckDBService::DuckDBService(std::function<std::string()> dataFolder)
    : dataFolder_(dataFolder ? std::move(dataFolder) : std::function<std::string()>(getKestrunAppDirectory)) {}

DuckDBService::~DuckDBService() { close(); }

std::string DuckDBService::getDatabasePath() {
  const std::string folder = dataFolder_();
  if (folder.empty() || !QDir().mkpath(QString::fromStdString(folder))) {
    const std::string error = "Cannot create the data folder '" + folder + "'";
    getLogger().error("Failed to create database directory", error);
    throw StateError(error);
  }
  return QDir(QString::fromStdString(folder)).filePath(QString::fromStdString(namespacedStorageName(kFileName))).toStdString();
}

bool DuckDBService::isInitialized() const {
  std::lock_guard lock(stateMutex_);
  return connection_ && connectionValid_;
}

DuckDbConnection DuckDBService::ensureConnection() {
  std::lock_guard lock(stateMutex_);
  if (!database_) {
    getLogger().error("Cannot establish connection - database not initialized");
    throw StateError("Database not initialized");
  }
  if (connection_ && connectionValid_) return DuckDbConnection(connection_);
  if (connection_) {
    connection_->disconnect();
    connection_.reset();
  }
  duckdb_connection raw = nullptr;
  if (duckdb_connect(database_, &raw) != DuckDBSuccess) {
    connectionValid_ = false;
    const std::string error = "Could not connect to the DuckDB database";
    getLogger().error("Failed to create DuckDB connection", error);
    throw DuckDbError(error);
  }
  connection_ = std::make_shared<duckdb_detail::ConnectionState>(raw);
  connectionValid_ = true;
  return DuckDbConnection(connection_);
}

void DuckDBService::initialize() {
  auto& log = getLogger();
  try {
    const std::string path = getDatabasePath();
    {
      std::lock_guard lock(stateMutex_);
      // A handle kept from an earlier start whose connection was lost is reused: never open the file twice.
      if (!database_) {
        char* error = nullptr;
        duckdb_database db = nullptr;
        if (duckdb_open_ext(path.c_str(), &db, nullptr, &error) != DuckDBSuccess) {
          const std::string message = error ? error : "Could not open " + path;
          if (error) duckdb_free(error);
          throw DuckDbError(message);
        }
        database_ = db;
      }
    }
    const DuckDbConnection connection = ensureConnection();
    if (!connection.isValid()) throw StateError("DuckDB connection not initialized");
    try {
      connection.execute("PRAGMA force_compression='Auto';");
    } catch (const std::exception& e) {
      log.warning("Failed to configure DuckDB settings", e.what());
    }
    runMigrations(connection);
    log.info("DuckDB migrations OK at: " + path);
  } catch (const std::exception& e) {
    log.error("Failed to initialize DuckDB", e.what());
    throw;
  }
}

DuckDbConnection DuckDBService::getConnection() { return ensureConnection(); }

void DuckDBService::runInTransaction(const std::function<void(DuckDbConnection&)>& action) {
  std::lock_guard queue(transactionQueue_);
  DuckDbConnection connection;
  try {
    connection = getConnection();
  } catch (const std::exception& e) {
    getLogger().error("DuckDB getConnection failed", e.what());
    throw;
  }
  // Other threads' statements wait for the whole transaction, so they never become part of it.
  connection.exclusively([&] {
    try {
      connection.execute("BEGIN TRANSACTION");
      action(connection);
      connection.execute("COMMIT");
    } catch (const std::exception& e) {
      try {
        connection.execute("ROLLBACK");
      } catch (...) {
      }
      getLogger().error("DuckDB transaction failed", e.what());
      throw;
    }
  });
}

void DuckDBService::runWithConnection(const std::function<void(DuckDbConnection&)>& action) {
  DuckDbConnection connection = getConnection();
  try {
    action(connection);
  } catch (const std::exception& e) {
    getLogger().error("DuckDB operation failed", e.what());
    throw;
  }
}

void DuckDBService::checkpoint() {
  try {
    getConnection().execute("CHECKPOINT;");
  } catch (const std::exception& e) {
    getLogger().error("Error checkpointing DuckDB", e.what());
    throw;
  }
}

void DuckDBService::close() {
  try {
    std::shared_ptr<duckdb_detail::ConnectionState> connection;
    duckdb_database database = nullptr;
    {
      std::lock_guard lock(stateMutex_);
      connection = std::move(connection_);
      connection_.reset();
      database = database_;
      database_ = nullptr;
      connectionValid_ = false;
    }
    // Waits for a statement or transaction in flight on another thread.
    if (connection) connection->disconnect();
    if (database) duckdb_close(&database);
  } catch (const std::exception& e) {
    getLogger().error("Error closing DuckDB connection", e.what());
  }
}

std::map<std::string, LapSamplesData> DuckDBService::getSessionSamples(const std::vector<std::string>& sessionIds,
                                                                       const std::set<SampleColumn>& columns) {
  return readSessionSamples(*this, sessionIds, columns);
}

}  // namespace kestrun
