#pragma once
// Two machines sharing one cloud root: each has its own data folder, preferences, service container and
// backup service; the iCloud channel answers from the cloud root as the host does.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../../support/temp_env.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/duckdb/duckdb_service.h"
#include "core/data/icloud_backup/database_connection_coordinator.h"
#include "core/data/icloud_backup/icloud_backup_service.h"
#include "core/kernel/service_container.h"
#include "core/platform/cloud_documents.h"
#include "core/platform/method_channel.h"
#include "core/settings/preferences.h"

namespace kestrun::backup_test {

namespace fs = std::filesystem;

enum class ChannelAnswer { available, signedOut, noHandler };

// The host's answers, or none at all.
inline void setICloudChannel(ChannelAnswer answer) {
  MethodChannel channel("com.kestrun/icloud");
  if (answer == ChannelAnswer::noHandler) {
    channel.setMethodCallHandler({});
    return;
  }
  channel.setMethodCallHandler([answer](const MethodCall& call) {
    if (call.method == "isICloudAvailable") return MethodResult::success(answer == ChannelAnswer::available);
    if (call.method == "getICloudDocumentsPath") {
      if (answer != ChannelAnswer::available) {
        return MethodResult::error("ICLOUD_UNAVAILABLE", std::string("iCloud is not available"), {});
      }
      const CloudDocuments::PathAnswer path = CloudDocuments::documentsPath();
      if (path.path) return MethodResult::success(*path.path);
      return MethodResult::error(path.errorCode, path.errorMessage, {});
    }
    return MethodResult::notImplemented();
  });
}

// A file system whose single operations fail (or end the process) on demand.
class FailingFileSystem : public RestoreFileSystem {
 public:
  std::function<bool(const std::string& from, const std::string& to)> failRename;
  std::function<bool(const std::string& from, const std::string& to)> failCopy;
  void rename(const std::string& from, const std::string& to) override {
    if (failRename && failRename(from, to)) {
      throw fs::filesystem_error("rename refused", from, to, std::make_error_code(std::errc::io_error));
    }
    RestoreFileSystem::rename(from, to);
  }
  void copy(const std::string& from, const std::string& to) override {
    if (failCopy && failCopy(from, to)) {
      throw fs::filesystem_error("copy refused", from, to, std::make_error_code(std::errc::io_error));
    }
    RestoreFileSystem::copy(from, to);
  }
};

inline bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

struct Machine {
  explicit Machine(std::string id, RestoreFileSystem* fileSystem = nullptr) : deviceId(std::move(id)) {
    prefs = std::make_shared<Preferences>(dir.filePath("prefs.ini").toStdString());
    const std::string folder = dataFolder();
    ICloudBackupService::Dependencies deps;
    deps.dataFolder = [folder] { return folder; };
    deps.preferences = [p = prefs] { return p; };
    deps.machineId = [id = deviceId]() -> std::optional<std::string> { return id; };
    deps.machineName = [id = deviceId]() -> std::optional<std::string> { return id + "'s Mac"; };
    deps.connections = [this, folder]() -> std::unique_ptr<DatabaseConnectionCoordinator> {
      ServiceContainerDatabaseConnectionCoordinator::Factories f;
      f.database = [folder] { return std::make_shared<KestrunDatabase>(folder, 1); };
      f.sampleStore = [folder] { return std::make_shared<DuckDBService>([folder] { return folder; }); };
      return std::make_unique<ServiceContainerDatabaseConnectionCoordinator>(container, f);
    };
    deps.files = fileSystem;
    service = std::make_unique<ICloudBackupService>(deps);
  }
  ~Machine() { container.deleteAll(); }

  std::string dataFolder() const { return dir.filePath("data").toStdString(); }
  std::string sqlitePath() const { return service->localSqlitePath(); }

  // Opens the store in this machine's data folder with a table of rows.
  std::shared_ptr<KestrunDatabase> openStore(int rows) {
    fs::create_directories(dataFolder());
    auto db = std::make_shared<KestrunDatabase>(dataFolder(), 1);
    db->ensureOpen();
    db->execute("CREATE TABLE IF NOT EXISTS probe(n INTEGER)");
    for (int i = 0; i < rows; ++i) db->execute("INSERT INTO probe(n) VALUES (?)", {int64_t{i}});
    return db;
  }

  QTemporaryDir dir;
  std::string deviceId;
  std::shared_ptr<Preferences> prefs;
  ServiceContainer container;
  std::unique_ptr<ICloudBackupService> service;
};

class TwoMachines : public ::testing::Test {
 protected:
  void SetUp() override { setICloudChannel(ChannelAnswer::available); }
  void TearDown() override { setICloudChannel(ChannelAnswer::noHandler); }

  std::string backupsFolder() const {
    const fs::path p = fs::path(cloud_.path().toStdString()) / "Documents" / "Backups";
    fs::create_directories(p);
    return p.string();
  }

  // Writes `db`'s backup set (a VACUUM INTO copy and its metadata) made at `time`; `edit` may change the
  // copy before it is described.
  ICloudBackupMetadata writeSet(Machine& m, KestrunDatabase& db, const DateTime& time,
                                const std::function<void(const std::string&)>& edit = {}) {
    const std::string copy = (fs::path(backupsFolder()) / backupSqliteFileName(time)).string();
    fs::remove(copy);
    db.execute("VACUUM INTO '" + copy + "'");
    if (edit) edit(copy);
    ICloudBackupMetadata meta;
    meta.deviceId = m.deviceId;
    meta.timestamp = time;
    meta.dbChecksum = calculateFileChecksum(copy);
    meta.dbSizeBytes = static_cast<int64_t>(fs::file_size(copy));
    meta.schemaVersion = 44;
    meta.deviceName = m.deviceId + "'s Mac";
    std::ofstream(fs::path(backupsFolder()) / backupMetadataFileName(time)) << meta.toJsonString();
    return meta;
  }

  QTemporaryDir cloud_;
  test::ScopedEnv cloudRoot_{"KESTRUN_CLOUD_ROOT", cloud_.path().toStdString()};
};

inline std::string fileSha(const std::string& path) { return calculateFileChecksum(path); }

inline int64_t probeRows(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  int64_t n = -1;
  if (sqlite3_prepare_v2(db, "SELECT count(*) FROM probe", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    n = sqlite3_column_int64(stmt, 0);
  }
  sqlite3_finalize(stmt);
  sqlite3_close_v2(db);
  return n;
}

inline void runSql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  sqlite3_close_v2(db);
}

}  // namespace kestrun::backup_test
