#include "core/data/database/kestrun_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <mutex>

#include "core/config/kestrun_config.h"
#include "core/data/database/migration/schema_snapshot.h"
#include "core/data/database/migration/schema_upgrade.h"
#include "core/data/database/sqlite/sqlite_error.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/app_directory.h"

namespace kestrun {

namespace {

// Run on every connection right after it opens. busy_timeout comes first: the main window and secondary
// windows open the same file from separate processes, and without it a concurrent write (or the WAL
// recovery of a connection opening at the same moment) fails at once, even the switch to WAL below.
constexpr std::string_view kConnectionPragmas[] = {
    "PRAGMA busy_timeout = 5000", "PRAGMA journal_mode = WAL",  "PRAGMA synchronous = NORMAL",
    "PRAGMA mmap_size = 268435456", "PRAGMA temp_store = MEMORY", "PRAGMA cache_size = -10000",
    "PRAGMA foreign_keys = ON",
};

std::mutex upgradeMutex;
SchemaUpgrade& upgradeHook() {
  static SchemaUpgrade hook = migration::schemaUpgrade();
  return hook;
}

bool tableExists(sql::Connection& c, std::string_view table) {
  return !c.select("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {std::string(table)}).empty();
}

// The table an index statement is on ("... ON table (...)").
std::string_view indexTable(std::string_view statement) {
  auto on = statement.find(" ON ");
  if (on == std::string_view::npos) return {};
  std::string_view rest = statement.substr(on + 4);
  return rest.substr(0, rest.find_first_of(" ("));
}

void ensurePlaceholderDevice(sql::Connection& c) {
  if (!tableExists(c, "devices")) return;
  c.execute(
      "INSERT OR IGNORE INTO devices (id, serial_number, manufacturer_id, manufacturer, product, device_type) "
      "VALUES (?, ?, NULL, ?, ?, ?)",
      {kPlaceholderDeviceId, std::string(""), std::string("kestrun:no-device"), std::string("kestrun:no-device"),
       std::string("kestrun:no-device")});
}

}  // namespace

std::vector<std::string> newFileStatements() {
  std::vector<std::string> out;
  for (auto t : schema::tablesAt(schema::kCurrentVersion)) out.push_back(t->createSql());
  for (auto index : schema::indexesAt(schema::kCurrentVersion)) out.emplace_back(index);
  // The zone-revision indexes that upgraded files get from their steps.
  for (auto index : migration::kZoneRevisionIndexes) out.emplace_back(index);
  return out;
}

class KestrunDatabase::Opener : public sql::ConnectionOpener {
 public:
  explicit Opener(std::function<std::string()> folder) : folder_(std::move(folder)) {}

  void prepare() override {
    const std::string folder = folder_ ? folder_() : getKestrunAppDirectory();
    if (folder.empty()) {
      getLogger().error("Failed to create database directory", std::string("The data folder is not available"));
      throw StateError("The data folder is not available");
    }
    QDir dir(QString::fromStdString(folder));
    if (!dir.exists()) {
      if (!QDir().mkpath(dir.absolutePath())) {
        const std::string error = "Cannot create directory " + folder;
        getLogger().error("Failed to create database directory", error);
        throw DatabaseAccessError(error);
      }
      getLogger().info("Created database directory: " + folder);
    }
    path_ = QDir::cleanPath(dir.absoluteFilePath(QString::fromStdString(getDatabaseFileName()))).toStdString();
    QFile file(QString::fromStdString(path_));
    const bool existed = QFileInfo(file).isFile();
    // Opening in append mode creates a missing file and, for an existing one, probes that it is writable.
    if (!QFileInfo(file).isDir() && file.open(QIODevice::WriteOnly | QIODevice::Append)) {
      file.close();
      if (!existed) getLogger().info("Created database file: " + path_);
    } else {
      getLogger().error("Database file is not writable", file.errorString().toStdString());
      throw DatabaseAccessError("Cannot access database file at " + path_ +
                                ". Please check app permissions or choose a different location in settings.");
    }
    try {
      auto preset = sql::Connection::open(path_);
      preset->exec(kConnectionPragmas[0]);
      preset->exec("PRAGMA journal_mode = WAL");
    } catch (const std::exception& e) {
      getLogger().warning("Failed to pre-set WAL mode, pool will attempt to set it", e.what());
    }
  }

  std::unique_ptr<sql::Connection> open(bool) override {
    auto c = sql::Connection::open(path_);
    for (auto pragma : kConnectionPragmas) c->exec(pragma);
    return c;
  }

  void migrate(sql::Connection& writer) override {
    auto readVersion = [&writer] { return writer.select("PRAGMA user_version").front().requireInt("user_version"); };
    int64_t stored = readVersion();
    const int current = schema::kCurrentVersion;
    auto refuseNewer = [&] {
      if (stored > current)
        throw StateError("Migration steps can only upgrade: the file has schema version " + std::to_string(stored) +
                         ", newer than " + std::to_string(current));
    };
    refuseNewer();
    if (stored == 0) {
      // One transaction, so an interrupted creation leaves an empty file that is created again next time.
      writer.exec("BEGIN IMMEDIATE");
      try {
        // Another process may have created the schema since the version was read.
        stored = readVersion();
        if (stored == 0) {
          for (const auto& statement : newFileStatements()) writer.exec(statement);
          writer.exec("PRAGMA user_version = " + std::to_string(current));
        }
        writer.exec("COMMIT");
      } catch (...) {
        writer.exec("ROLLBACK");
        throw;
      }
      refuseNewer();
    }
    if (stored != 0 && stored < current) {
      SchemaUpgrade upgrade;
      {
        std::lock_guard lock(upgradeMutex);
        upgrade = upgradeHook();
      }
      if (stored < 4 || !upgrade) throw ArgumentError("Unknown migration from " + std::to_string(stored));
      upgrade(writer, static_cast<int>(stored), current);
    }
    // Upgraded files have them, and the power-curve queries need them everywhere.
    for (auto index : migration::kPowerBestEffortIndexes)
      if (tableExists(writer, indexTable(index))) writer.exec(index);
    ensurePlaceholderDevice(writer);
    if (stored != current) writer.exec("PRAGMA user_version = " + std::to_string(current));
  }

  std::string path() const { return path_; }

 private:
  std::function<std::string()> folder_;
  std::string path_;
};

KestrunDatabase::KestrunDatabase(std::function<std::string()> dataFolder, int readerCount)
    : sql::Database(std::make_unique<Opener>(std::move(dataFolder)), readerCount) {
  opener_ = static_cast<Opener*>(&opener());
}

KestrunDatabase::KestrunDatabase(const std::string& dataFolder, int readerCount)
    : KestrunDatabase(std::function<std::string()>([dataFolder] { return dataFolder; }), readerCount) {}

std::string KestrunDatabase::getDatabaseFileName() { return namespacedStorageName("kestrun.sqlite"); }

std::string KestrunDatabase::filePath() const { return isOpen() ? opener_->path() : std::string(); }

void KestrunDatabase::setSchemaUpgrade(SchemaUpgrade upgrade) {
  std::lock_guard lock(upgradeMutex);
  upgradeHook() = std::move(upgrade);
}

std::optional<ColumnStorageKind> KestrunDatabase::trainingSessionColumnKind(std::string_view column) const {
  const auto* def = schema::currentLayout("training_sessions")->column(column);
  if (!def) return std::nullopt;
  switch (def->kind) {
    case schema::ColumnKind::text:
      return ColumnStorageKind::text;
    case schema::ColumnKind::integer:
      return ColumnStorageKind::integer;
    case schema::ColumnKind::real:
      return ColumnStorageKind::real;
    case schema::ColumnKind::boolean:
      return ColumnStorageKind::boolean;
    case schema::ColumnKind::dateTime:
      return ColumnStorageKind::dateTime;
    case schema::ColumnKind::blob:
      break;
  }
  return ColumnStorageKind::other;
}

std::vector<SchemaEntity> KestrunDatabase::allSchemaEntities() {
  std::vector<SchemaEntity> out;
  for (auto t : schema::tablesAt(schema::kCurrentVersion))
    out.push_back({SchemaEntity::Kind::table, t->name, t->createSql()});
  for (auto index : schema::indexesAt(schema::kCurrentVersion))
    out.push_back({SchemaEntity::Kind::index, migration::indexNameOf(index), std::string(index)});
  return out;
}

}  // namespace kestrun
