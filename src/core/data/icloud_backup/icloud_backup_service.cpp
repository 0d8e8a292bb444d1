#include "core/data/icloud_backup/icloud_backup_service.h"

#include <sys/stat.h>

#include <QSysInfo>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/config/kestrun_config.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/duckdb/duckdb_service.h"
#include "core/data/icloud/icloud_service.h"
#include "core/data/icloud_backup/database_connection_coordinator.h"
#include "core/data/icloud_backup/restore_icloud_backup_use_case.h"
#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/app_directory.h"
#include "core/settings/preferences.h"

namespace kestrun {

namespace fs = std::filesystem;

namespace {

constexpr const char* kBackupsFolder = "Backups";
constexpr const char* kLegacyBackupsFolder = "Kestrun/Backups";

std::optional<DateTime> modificationTime(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return DateTime::fromMicrosecondsSinceEpoch(
      static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000 + st.st_mtim.tv_nsec / 1000, false);
}

// The later of the file's and its "-wal" file's times: in WAL mode recent commits change only the journal.
DateTime localDataTime(const std::string& sqlitePath) {
  DateTime time = modificationTime(sqlitePath).value();
  if (auto wal = modificationTime(sqlitePath + "-wal"); wal && wal->isAfter(time)) time = *wal;
  return time;
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw StateError("Cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Records which stores a restore closed, so the service knows a running session lost them.
class RecordingCoordinator final : public DatabaseConnectionCoordinator {
 public:
  explicit RecordingCoordinator(DatabaseConnectionCoordinator& inner) : inner_(inner) {}
  DatabaseConnectionRestoreState closeRegisteredDatabases(const std::optional<std::string>& duckDb,
                                                          const std::string& sqlite) override {
    state = inner_.closeRegisteredDatabases(duckDb, sqlite);
    return state;
  }
  void reinitializeAfterRestore(bool restored, bool reinit, const DatabaseConnectionRestoreState& s) override {
    inner_.reinitializeAfterRestore(restored, reinit, s);
  }
  void recoverAfterFailure(const DatabaseConnectionRestoreState& s) override { inner_.recoverAfterFailure(s); }
  DatabaseConnectionRestoreState state;

 private:
  DatabaseConnectionCoordinator& inner_;
};

// The three ports of the decision, each forwarding to the service.
class ServiceICloudBackupRepository final : public ICloudBackupRepository {
 public:
  explicit ServiceICloudBackupRepository(ICloudBackupService& s) : s_(s) {}
  bool isICloudAvailable() override { return s_.isICloudAvailable(); }
  std::optional<ICloudBackupMetadata> getLatestBackupMetadata() override { return s_.getLatestBackupMetadata(); }
  ResolvedICloudBackupFiles resolveBackupFiles(const ICloudBackupMetadata& m) override {
    return s_.resolveBackupFiles(m);
  }

 private:
  ICloudBackupService& s_;
};

class ServiceLocalDatabaseMetadataReader final : public LocalDatabaseMetadataReader {
 public:
  explicit ServiceLocalDatabaseMetadataReader(ICloudBackupService& s) : s_(s) {}
  std::optional<LocalFileMetadata> getLocalFileMetadata() override { return s_.getLocalFileMetadata(); }
  std::optional<ICloudBackupMetadata> getLocalDatabaseMetadata() override { return s_.getLocalDatabaseMetadata(); }

 private:
  ICloudBackupService& s_;
};

class ServiceLocalBackupManifestStore final : public LocalBackupManifestStore {
 public:
  explicit ServiceLocalBackupManifestStore(ICloudBackupService& s) : s_(s) {}
  std::optional<ICloudBackupMetadata> loadLastAppliedBackupMetadata() override {
    return s_.loadLastAppliedBackupMetadata();
  }
  void saveLastAppliedBackupMetadata(const ICloudBackupMetadata& m) override { s_.saveLastAppliedBackupMetadata(m); }

 private:
  ICloudBackupService& s_;
};

}  // namespace

ICloudBackupService::ICloudBackupService(Dependencies deps) : deps_(std::move(deps)) {
  if (!deps_.dataFolder) deps_.dataFolder = [] { return getKestrunAppDirectory(); };
  if (!deps_.preferences) deps_.preferences = [] { return Preferences::shared(); };
  if (!deps_.machineId) {
    deps_.machineId = []() -> std::optional<std::string> {
      const QByteArray id = QSysInfo::machineUniqueId();
      if (id.isEmpty()) return std::nullopt;
      return id.toStdString();
    };
  }
  if (!deps_.machineName) {
    deps_.machineName = []() -> std::optional<std::string> { return QSysInfo::machineHostName().toStdString(); };
  }
  if (!deps_.connections) {
    deps_.connections = [] {
      return std::make_unique<ServiceContainerDatabaseConnectionCoordinator>(ServiceContainer::instance());
    };
  }
  if (!deps_.files) deps_.files = &RestoreFileSystem::standard();
}

ICloudBackupService::ICloudBackupService() : ICloudBackupService(Dependencies{}) {}

ICloudBackupService::~ICloudBackupService() = default;

ICloudBackupService& ICloudBackupService::instance() {
  static ICloudBackupService service;
  return service;
}

std::shared_ptr<Preferences> ICloudBackupService::preferences() const { return deps_.preferences(); }

bool ICloudBackupService::isICloudAvailable() {
  if (availability_) return *availability_;
  try {
    availability_ = ICloudService::instance().isICloudAvailable();
    return *availability_;
  } catch (const std::exception& e) {
    getLogger().error("Error checking iCloud availability", e.what());
    return false;
  }
}

bool ICloudBackupService::migratedFlag() const { return preferences()->getBool(kICloudBackupDirMigratedKey).value_or(false); }

void ICloudBackupService::ensureMigrationComplete() {
  if (migrationDone_.value_or(false)) return;
  Logger& log = getLogger();
  try {
    if (migratedFlag()) {
      migrationDone_ = true;
      return;
    }
    const std::optional<std::string> documents = ICloudService::instance().getICloudDocumentsPath();
    if (!documents) {
      migrationDone_ = true;
      return;
    }
    const fs::path legacy = fs::path(*documents) / kLegacyBackupsFolder;
    if (!fs::exists(legacy)) {
      preferences()->setBool(kICloudBackupDirMigratedKey, true);
      migrationDone_ = true;
      return;
    }
    log.info("Starting backup directory migration from Kestrun/Backups to Backups...");
    const fs::path current = fs::path(*documents) / kBackupsFolder;
    if (!fs::exists(current)) fs::create_directories(current);
    int moved = 0;
    for (const auto& entry : fs::directory_iterator(legacy)) {
      if (!entry.is_regular_file()) continue;
      const fs::path target = current / entry.path().filename();
      try {
        fs::rename(entry.path(), target);
        ++moved;
        log.debug("Migrated: " + entry.path().filename().string());
      } catch (const std::exception& e) {
        log.warning("Failed to move file, trying copy+delete: " + entry.path().string(), e.what());
        try {
          fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
          fs::remove(entry.path());
          ++moved;
        } catch (const std::exception& e2) {
          log.error("Failed to migrate file: " + entry.path().string(), e2.what());
        }
      }
    }
    std::error_code ec;
    if (!fs::remove(legacy, ec) || ec) {
      log.warning("Failed to delete old backup directory, may not be empty", ec ? ec.message() : "not empty");
    }
    preferences()->setBool(kICloudBackupDirMigratedKey, true);
    migrationDone_ = true;
    log.info("Backup directory migration completed: " + std::to_string(moved) + " files moved");
  } catch (const std::exception& e) {
    log.warning("Backup migration encountered an error, will retry on next run", e.what());
    migrationDone_ = false;
  }
}

void ICloudBackupService::appendSetsIn(const std::string& folder, std::vector<ICloudBackupMetadata>& out) {
  if (!fs::is_directory(folder)) return;
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
  for (const fs::path& path : entries) {
    const std::string name = path.filename().string();
    if (name.size() < 10 || name.compare(name.size() - 10, 10, ".meta.json") != 0) continue;
    if (!fs::is_regular_file(path)) continue;
    try {
      out.push_back(ICloudBackupMetadata::fromJsonString(readText(path.string())));
    } catch (const std::exception& e) {
      getLogger().warning("Failed to parse metadata file: " + path.string(), e.what());
    }
  }
}

std::vector<ICloudBackupMetadata> ICloudBackupService::listBackups() {
  try {
    if (!isICloudAvailable()) return {};
    ensureMigrationComplete();
    const std::optional<std::string> documents = ICloudService::instance().getICloudDocumentsPath();
    if (!documents) return {};
    std::vector<ICloudBackupMetadata> sets;
    appendSetsIn((fs::path(*documents) / kBackupsFolder).string(), sets);
    if (!migratedFlag()) appendSetsIn((fs::path(*documents) / kLegacyBackupsFolder).string(), sets);
    std::stable_sort(sets.begin(), sets.end(),
                     [](const auto& a, const auto& b) { return a.timestamp.isAfter(b.timestamp); });
    return sets;
  } catch (const std::exception& e) {
    getLogger().error("Error listing backups", e.what());
    return {};
  }
}

std::optional<ICloudBackupMetadata> ICloudBackupService::getLatestBackupMetadata() {
  auto sets = listBackups();
  if (sets.empty()) return std::nullopt;
  return sets.front();
}

std::string ICloudBackupService::getDeviceId() {
  try {
    return deps_.machineId().value_or("unknown-macos");
  } catch (const std::exception& e) {
    getLogger().error("Error getting device ID", e.what());
    return "unknown";
  }
}

std::optional<std::string> ICloudBackupService::getDeviceName() {
  try {
    return deps_.machineName();
  } catch (const std::exception& e) {
    getLogger().error("Error getting device name", e.what());
    return std::nullopt;
  }
}

std::string ICloudBackupService::localSqlitePath() {
  return (fs::path(deps_.dataFolder()) / KestrunDatabase::getDatabaseFileName()).string();
}

std::string ICloudBackupService::localDuckDbPath() {
  return (fs::path(deps_.dataFolder()) / namespacedStorageName(DuckDBService::kFileName)).string();
}

std::optional<LocalFileMetadata> ICloudBackupService::getLocalFileMetadata() {
  try {
    const std::string path = localSqlitePath();
    if (!fs::exists(path)) return std::nullopt;
    return LocalFileMetadata{localDataTime(path), static_cast<int64_t>(fs::file_size(path))};
  } catch (const std::exception& e) {
    getLogger().error("Error getting local file metadata", e.what());
    return std::nullopt;
  }
}

std::optional<ICloudBackupMetadata> ICloudBackupService::getLocalDatabaseMetadata() {
  try {
    const std::string path = localSqlitePath();
    if (!fs::exists(path)) {
      getLogger().info("Local database file not found");
      return std::nullopt;
    }
    ICloudBackupMetadata m;
    m.deviceId = getDeviceId();
    m.deviceName = getDeviceName();
    m.dbChecksum = calculateFileChecksum(path);
    m.timestamp = localDataTime(path);
    m.dbSizeBytes = static_cast<int64_t>(fs::file_size(path));
    m.schemaVersion = KestrunDatabase::schemaVersion;
    return m;
  } catch (const std::exception& e) {
    getLogger().error("Error getting local database metadata", e.what());
    return std::nullopt;
  }
}

std::optional<ICloudBackupMetadata> ICloudBackupService::loadLastAppliedBackupMetadata() {
  try {
    const std::optional<std::string> text = preferences()->getString(kLastAppliedBackupMetadataKey);
    if (!text || text->empty()) return std::nullopt;
    return ICloudBackupMetadata::fromJsonString(*text);
  } catch (const std::exception& e) {
    getLogger().warning("Failed to load last applied iCloud backup metadata", e.what());
    return std::nullopt;
  }
}

void ICloudBackupService::saveLastAppliedBackupMetadata(const ICloudBackupMetadata& metadata) {
  try {
    preferences()->setString(kLastAppliedBackupMetadataKey, metadata.toJsonString());
  } catch (const std::exception& e) {
    getLogger().warning("Failed to save last applied iCloud backup metadata", e.what());
  }
}

ResolvedICloudBackupFiles ICloudBackupService::resolveBackupFiles(const ICloudBackupMetadata& m) {
  const std::optional<std::string> documents = ICloudService::instance().getICloudDocumentsPath();
  if (!documents) throw StateError("Failed to get iCloud path");
  ensureMigrationComplete();
  const bool migrated = migratedFlag();
  const fs::path current = fs::path(*documents) / kBackupsFolder;
  const fs::path legacy = fs::path(*documents) / kLegacyBackupsFolder;
  ResolvedICloudBackupFiles files;
  const std::string sqliteName = backupSqliteFileName(m.timestamp);
  const std::string first = (current / sqliteName).string();
  if (fs::exists(first)) {
    files.sqliteFile = first;
  } else if (migrated) {
    throw StateError("Backup file not found at " + first);
  } else {
    const std::string second = (legacy / sqliteName).string();
    if (!fs::exists(second)) throw StateError("Backup file not found at " + first + " or " + second);
    getLogger().info("Restoring from old backup location: " + second);
    files.sqliteFile = second;
  }
  if (m.hasDuckDB) {
    const std::string duckName = backupDuckDbFileName(m.timestamp);
    const std::string duckFirst = (current / duckName).string();
    if (fs::exists(duckFirst)) {
      files.duckDbFile = duckFirst;
    } else if (migrated) {
      getLogger().warning("DuckDB backup file not found at " + duckFirst + ", skipping");
    } else {
      const std::string duckSecond = (legacy / duckName).string();
      if (fs::exists(duckSecond)) {
        getLogger().info("Found DuckDB backup in old location");
        files.duckDbFile = duckSecond;
      } else {
        getLogger().warning("DuckDB backup file not found at " + duckFirst + " or " + duckSecond + ", skipping");
      }
    }
  }
  return files;
}

bool ICloudBackupService::restoreBackup(const ICloudBackupMetadata& metadata, bool reinitializeAfterRestore) {
  try {
    ServiceICloudBackupRepository repository(*this);
    ServiceLocalBackupManifestStore manifest(*this);
    LocalDatabaseFileRestoreOperator files(localSqlitePath(), localDuckDbPath(), *deps_.files);
    auto coordinator = deps_.connections();
    RecordingCoordinator connections(*coordinator);
    RestoreICloudBackupUseCase useCase(repository, manifest, files, connections);
    const std::optional<bool> restored = useCase.call({metadata, reinitializeAfterRestore});
    if (restored.value_or(false) && connections.state.sqliteWasOpen && reinitializeAfterRestore &&
        restoredInRunningSession_) {
      restoredInRunningSession_();
    }
    return restored.value_or(false);
  } catch (const std::exception& e) {
    getLogger().error("Error restoring backup", e.what());
    return false;
  }
}

std::optional<RestoreICloudBackupOnLaunchResult> ICloudBackupService::restoreFromiCloudIfNewerWithResult() {
  // A swap cut short by a crash is settled before the local files are described.
  recoverInterruptedRestore(localSqlitePath(), localDuckDbPath(), *deps_.files);
  ServiceICloudBackupRepository repository(*this);
  ServiceLocalDatabaseMetadataReader reader(*this);
  ServiceLocalBackupManifestStore manifest(*this);
  RestoreICloudBackupOnLaunchUseCase useCase(repository, reader, manifest,
                                             [this](const ICloudBackupMetadata& m) { return restoreBackup(m); });
  return useCase.call();
}

bool ICloudBackupService::restoreFromiCloudIfNewer() {
  const auto result = restoreFromiCloudIfNewerWithResult();
  return result && result->restored;
}

void ICloudBackupService::setRestoredInRunningSessionHook(std::function<void()> hook) {
  restoredInRunningSession_ = std::move(hook);
}

}  // namespace kestrun
