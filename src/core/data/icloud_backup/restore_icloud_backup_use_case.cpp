#include "core/data/icloud_backup/restore_icloud_backup_use_case.h"

#include <duckdb.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>

#include "core/data/backup/file_verification_utils.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {

namespace fs = std::filesystem;

namespace {

const char* const kJournalSuffixes[] = {"-wal", "-shm"};

std::string megabytesText(int64_t bytes) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(bytes) / 1024.0 / 1024.0);
  return buffer;
}

}  // namespace

bool RestoreFileSystem::exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}
void RestoreFileSystem::rename(const std::string& from, const std::string& to) { fs::rename(from, to); }
void RestoreFileSystem::copy(const std::string& from, const std::string& to) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}
void RestoreFileSystem::remove(const std::string& path) { fs::remove(path); }
RestoreFileSystem& RestoreFileSystem::standard() {
  static RestoreFileSystem files;
  return files;
}

void validateSqliteRestoreCandidate(const std::string& path) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  auto single = [&](const char* sql) -> std::optional<std::string> {
    sqlite3_stmt* stmt = nullptr;
    std::optional<std::string> value;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      value = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(stmt);
    return value;
  };
  std::string failure;
  if (rc != SQLITE_OK) {
    failure = "SQLite validation query failed";
  } else if (single("SELECT 1 as test") != std::optional<std::string>("1")) {
    failure = "SQLite validation query failed";
  } else if (single("PRAGMA quick_check") != std::optional<std::string>("ok")) {
    failure = "SQLite restore candidate failed its integrity check";
  } else {
    const auto version = single("PRAGMA user_version");
    const int v = version ? std::atoi(version->c_str()) : -1;
    if (v < kOldestRestorableSchemaVersion || v > kNewestRestorableSchemaVersion) {
      failure = "SQLite restore candidate has unsupported schema version " + std::to_string(v);
    }
  }
  sqlite3_close_v2(db);
  if (!failure.empty()) throw StateError(failure);
}

void validateDuckDbRestoreCandidate(const std::string& path) {
  duckdb_database db = nullptr;
  duckdb_connection con = nullptr;
  char* openError = nullptr;
  std::string failure;
  if (duckdb_open_ext(path.c_str(), &db, nullptr, &openError) != DuckDBSuccess) {
    failure = openError ? openError : "DuckDB validation open failed";
  } else if (duckdb_connect(db, &con) != DuckDBSuccess) {
    failure = "DuckDB validation connect failed";
  } else {
    duckdb_result result;
    if (duckdb_query(con, "SELECT 1;", &result) != DuckDBSuccess) {
      const char* message = duckdb_result_error(&result);
      failure = message ? message : "DuckDB validation query failed";
    }
    duckdb_destroy_result(&result);
  }
  if (openError) duckdb_free(openError);
  if (con) duckdb_disconnect(&con);
  if (db) duckdb_close(&db);
  if (!failure.empty()) throw StateError(failure);
}

LocalDatabaseFileRestoreOperator::LocalDatabaseFileRestoreOperator(std::string sqlitePath, std::string duckDbPath,
                                                                   RestoreFileSystem& files)
    : sqlitePath_(std::move(sqlitePath)), duckDbPath_(std::move(duckDbPath)), files_(files) {}

void LocalDatabaseFileRestoreOperator::copyCandidate(const char* kind, const std::string& incoming,
                                                     const std::string& source) {
  deleteIfExists(incoming);
  // A first start may have no data folder yet.
  fs::create_directories(fs::path(incoming).parent_path());
  getLogger().info(std::string("Copying ") + kind + " backup from iCloud to incoming restore file...");
  files_.copy(source, incoming);
  getLogger().info(std::string("Incoming ") + kind + " restore copy completed");
}

void LocalDatabaseFileRestoreOperator::copyAndVerifySQLiteRestoreCandidate(const std::string& expectedChecksum,
                                                                           const std::string& incoming,
                                                                           const std::string& source) {
  copyCandidate("SQLite", incoming, source);
  if (!files_.exists(incoming)) throw StateError("Temporary SQLite restore file does not exist");
  if (fs::file_size(incoming) == 0) throw StateError("Temporary SQLite restore file is empty");
  if (calculateFileChecksum(incoming) != expectedChecksum) {
    throw StateError("Temporary SQLite restore file checksum mismatch");
  }
  validateSqliteRestoreCandidate(incoming);
  getLogger().info("Validated incoming SQLite restore candidate");
}

void LocalDatabaseFileRestoreOperator::copyAndVerifyDuckDbRestoreCandidate(
    const std::optional<std::string>& expectedChecksum, const std::string& incoming, const std::string& source) {
  copyCandidate("DuckDB", incoming, source);
  if (!files_.exists(incoming)) throw StateError("Temporary DuckDB restore file does not exist");
  if (fs::file_size(incoming) == 0) throw StateError("Temporary DuckDB restore file is empty");
  if (expectedChecksum && calculateFileChecksum(incoming) != *expectedChecksum) {
    throw StateError("Temporary DuckDB restore file checksum mismatch");
  }
  validateDuckDbRestoreCandidate(incoming);
  getLogger().info("Validated incoming DuckDB restore candidate");
}

std::optional<std::string> LocalDatabaseFileRestoreOperator::moveCurrentFileToBackup(const std::string& path) {
  if (!files_.exists(path)) return std::nullopt;
  const std::string target = path + ".backup";
  try {
    files_.rename(path, target);  // replaces an older set-aside file
  } catch (const fs::filesystem_error&) {
    getLogger().warning("Atomic backup rename failed, falling back to copy+delete: " + path);
    files_.copy(path, target);
    files_.remove(path);
  }
  getLogger().info("Moved local file to backup at " + target);
  return target;
}

void LocalDatabaseFileRestoreOperator::moveFileReplacingTarget(const std::string& source, const std::string& target) {
  try {
    files_.rename(source, target);
  } catch (const fs::filesystem_error&) {
    getLogger().warning("Atomic restore rename failed, falling back to copy+delete: " + source);
    files_.copy(source, target);
    files_.remove(source);
  }
}

void LocalDatabaseFileRestoreOperator::deleteIfExists(const std::optional<std::string>& path) {
  if (!path || !files_.exists(*path)) return;
  try {
    files_.remove(*path);
  } catch (const std::exception& e) {
    getLogger().warning("Failed to delete file: " + *path, e.what());
  }
}

void LocalDatabaseFileRestoreOperator::verifyAndSyncMovedFile(const std::string& path, int64_t expectedSize) {
  if (!FileVerificationUtils::verifyFileCopy(path, expectedSize)) {
    getLogger().warning("SQLite copy verification warning - proceeding anyway");
  }
  FileVerificationUtils::syncFileToDisk(path);
}

RestoreICloudBackupUseCase::RestoreICloudBackupUseCase(ICloudBackupRepository& repository,
                                                       LocalBackupManifestStore& manifestStore,
                                                       DatabaseFileRestoreOperator& files,
                                                       DatabaseConnectionCoordinator& connections)
    : repository_(repository), manifestStore_(manifestStore), files_(files), connections_(connections) {}

namespace {

bool hasSameAppliedDuckDb(const std::optional<ICloudBackupMetadata>& applied, const ICloudBackupMetadata& m) {
  if (!applied || !m.hasDuckDB || !applied->hasDuckDB || !applied->duckDbChecksum) return false;
  return applied->duckDbChecksum == m.duckDbChecksum && applied->duckDbSizeBytes == m.duckDbSizeBytes;
}

// The files set aside for one swap, so a failure can put each back.
struct SetAsideFiles {
  std::optional<std::string> sqlite;
  std::optional<std::string> journals[2];
  std::optional<std::string> duckDb;
};

}  // namespace

std::optional<bool> RestoreICloudBackupUseCase::call(const RestoreICloudBackupParams& params) {
  Logger& log = getLogger();
  const ICloudBackupMetadata& m = params.metadata;
  log.info("Starting restore for iCloud backup from " + m.timestamp.toIso8601String() + " (device=" + m.deviceId +
           ", sqlite=" + megabytesText(m.dbSizeBytes) + " MB, duckdb=" + (m.hasDuckDB ? "yes" : "no") + ")");
  DatabaseConnectionRestoreState state;
  SetAsideFiles aside;
  std::string localSqlite;
  std::optional<std::string> localDuckDb;
  std::optional<std::string> incomingSqlite;
  std::optional<std::string> incomingDuckDb;
  auto putBack = [&] {
    try {
      if (aside.sqlite && files_.exists(*aside.sqlite)) {
        log.info("Restoring previous SQLite database after failure");
        files_.moveFileReplacingTarget(*aside.sqlite, localSqlite);
      }
      for (int i = 0; i < 2; ++i) {
        if (aside.journals[i] && files_.exists(*aside.journals[i])) {
          files_.moveFileReplacingTarget(*aside.journals[i], localSqlite + kJournalSuffixes[i]);
        }
      }
      if (aside.duckDb && localDuckDb && files_.exists(*aside.duckDb)) {
        log.info("Restoring previous DuckDB database after failure");
        files_.moveFileReplacingTarget(*aside.duckDb, *localDuckDb);
      }
    } catch (const std::exception& e) {
      log.error("Failed to restore previous database files after iCloud restore failure", e.what());
    }
  };
  auto deleteIncoming = [&] {
    files_.deleteIfExists(incomingSqlite);
    files_.deleteIfExists(incomingDuckDb);
  };
  try {
    const ResolvedICloudBackupFiles resolved = repository_.resolveBackupFiles(m);
    const std::optional<ICloudBackupMetadata> applied = manifestStore_.loadLastAppliedBackupMetadata();
    const bool sameDuckDb = hasSameAppliedDuckDb(applied, m);
    const bool wantDuckDb = resolved.duckDbFile.has_value() && !sameDuckDb;
    if (resolved.duckDbFile && sameDuckDb) {
      log.info("Skipping DuckDB restore: latest iCloud backup uses already applied DuckDB file");
    }
    localSqlite = files_.getLocalSqliteDatabaseFile();
    if (wantDuckDb) localDuckDb = files_.getLocalDuckDbDatabaseFile();
    incomingSqlite = DatabaseFileRestoreOperator::incomingFileFor(localSqlite);
    if (localDuckDb) incomingDuckDb = DatabaseFileRestoreOperator::incomingFileFor(*localDuckDb);

    files_.copyAndVerifySQLiteRestoreCandidate(m.dbChecksum, *incomingSqlite, resolved.sqliteFile);
    if (wantDuckDb) files_.copyAndVerifyDuckDbRestoreCandidate(m.duckDbChecksum, *incomingDuckDb, *resolved.duckDbFile);

    state = connections_.closeRegisteredDatabases(localDuckDb, localSqlite);

    // The journal goes aside with the file: committed data may still sit in "-wal", so deleting it
    // before the swap could lose it if the swap then fails.
    aside.sqlite = files_.moveCurrentFileToBackup(localSqlite);
    for (int i = 0; i < 2; ++i) aside.journals[i] = files_.moveCurrentFileToBackup(localSqlite + kJournalSuffixes[i]);
    const bool duckDbSwap = localDuckDb && incomingDuckDb && files_.exists(*incomingDuckDb);
    if (duckDbSwap && files_.exists(*localDuckDb)) aside.duckDb = files_.moveCurrentFileToBackup(*localDuckDb);

    files_.moveFileReplacingTarget(*incomingSqlite, localSqlite);
    const bool sqliteRestored = true;
    files_.verifyAndSyncMovedFile(localSqlite, m.dbSizeBytes);

    bool duckDbRestored = false;
    if (duckDbSwap) {
      try {
        files_.moveFileReplacingTarget(*incomingDuckDb, *localDuckDb);
        duckDbRestored = true;
        log.info("DuckDB restored from iCloud backup");
      } catch (const std::exception& e) {
        log.warning("Failed to restore DuckDB file, continuing with SQLite restore", e.what());
        if (aside.duckDb && files_.exists(*aside.duckDb)) {
          log.info("Restoring previous DuckDB database after failure");
          files_.moveFileReplacingTarget(*aside.duckDb, *localDuckDb);
          aside.duckDb.reset();
        }
      }
    }
    if (incomingDuckDb && !duckDbRestored && m.hasDuckDB) {
      log.debug("Backup metadata indicates DuckDB but file not found/invalid");
    }

    connections_.reinitializeAfterRestore(duckDbRestored, params.reinitializeAfterRestore, state);

    log.info(std::string("Database restored from iCloud backup successfully (DuckDB: ") +
             (duckDbRestored ? "restored" : sameDuckDb ? "already current" : "not restored") + ")");
    if (!m.hasDuckDB || duckDbRestored || sameDuckDb) {
      manifestStore_.saveLastAppliedBackupMetadata(m);
    } else {
      log.warning("Not saving backup manifest: DuckDB was expected but not restored");
    }

    // Without a last-applied record the set won on trust alone, so the replaced files are kept. A kept
    // journal sits beside the kept database under the name SQLite looks for ("<db>.pre-restore-wal").
    auto retire = [&](const std::optional<std::string>& setAside, const std::string& kept) {
      if (!setAside) return;
      if (applied) {
        files_.deleteIfExists(setAside);
        return;
      }
      try {
        files_.moveFileReplacingTarget(*setAside, kept);
        log.info("Kept replaced local database file at " + kept);
      } catch (const std::exception& e) {
        log.warning("Failed to keep replaced local database file at " + kept, e.what());
      }
    };
    retire(aside.sqlite, localSqlite + ".pre-restore");
    for (int i = 0; i < 2; ++i) retire(aside.journals[i], localSqlite + ".pre-restore" + kJournalSuffixes[i]);
    if (duckDbRestored && localDuckDb) retire(aside.duckDb, *localDuckDb + ".pre-restore");
    deleteIncoming();
    return sqliteRestored;
  } catch (const std::exception& e) {
    log.error("Error restoring backup", e.what());
  }
  putBack();
  try {
    connections_.recoverAfterFailure(state);
  } catch (const std::exception& e) {
    deleteIncoming();
    throw;
  }
  deleteIncoming();
  return std::nullopt;
}

void recoverInterruptedRestore(const std::string& sqlitePath, const std::string& duckDbPath,
                               RestoreFileSystem& files) {
  auto bringBack = [&](const std::string& path) {
    const std::string aside = path + ".backup";
    try {
      if (!files.exists(aside) || files.exists(path)) return;
      files.rename(aside, path);
      getLogger().warning("Moved back file set aside by an interrupted restore: " + path);
    } catch (const std::exception& e) {
      getLogger().error("Failed to move back file set aside by an interrupted restore: " + path, e.what());
    }
  };
  // The journal belongs to the set-aside file only when the file itself had to come back.
  const bool sqliteMissing = !files.exists(sqlitePath) && files.exists(sqlitePath + ".backup");
  bringBack(sqlitePath);
  if (sqliteMissing) {
    for (const char* suffix : kJournalSuffixes) bringBack(sqlitePath + suffix);
  }
  bringBack(duckDbPath);
  for (const std::string& path : {sqlitePath, duckDbPath}) {
    const std::string incoming = DatabaseFileRestoreOperator::incomingFileFor(path);
    try {
      if (files.exists(incoming)) files.remove(incoming);
    } catch (const std::exception& e) {
      getLogger().warning("Failed to delete file: " + incoming, e.what());
    }
  }
}

}  // namespace kestrun
