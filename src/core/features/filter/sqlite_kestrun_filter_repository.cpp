#include "core/features/filter/sqlite_kestrun_filter_repository.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/common/json_fields.h"
#include "core/common/text.h"
#include "core/common/uuid.h"
#include "core/data/database/sqlite/pooled_database.h"
#include "core/data/legacy/legacy_json_file.h"
#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/local_first/icloud_config_sync.h"

namespace fs = std::filesystem;

namespace kestrun {
namespace {

constexpr const char* kSavedFilterColumns = "id, name, filters_json, file_version, updated_at, created_at";

std::string savedFiltersJsonText(const std::vector<KestrunFilter>& filters) {
  Json list = Json::array();
  for (const auto& f : filters) list.push_back(f.toMap());
  return list.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Every column explicitly, NULL included.
sql::Args savedFilterArgs(const SavedKestrunFilter& s) {
  return {s.id,
          s.name,
          savedFiltersJsonText(s.filters),
          sql::toSql(s.fileVersion),
          sql::toSql(s.updatedAt),
          sql::toSql(s.createdAt)};
}

SavedKestrunFilter savedFilterFromRow(const sql::Row& row) {
  SavedKestrunFilter s;
  s.id = row.requireText("id");
  s.name = row.requireText("name");
  const Json filters = Json::parse(row.requireText("filters_json"));
  if (!filters.is_array()) throw FormatError("Stored filters of saved filter " + s.id + " must be a JSON array");
  for (const auto& f : filters) {
    if (!f.is_object()) throw FormatError("Stored filters of saved filter " + s.id + " must be JSON objects");
    s.filters.push_back(KestrunFilter::fromMap(f));
  }
  s.fileVersion = row.readText("file_version");
  if (const auto t = row.readDateTime("updated_at")) s.updatedAt = t->toUtc();
  if (const auto t = row.readDateTime("created_at")) s.createdAt = t->toUtc();
  return s;
}


}  // namespace

SqliteKestrunFilterRepository::SqliteKestrunFilterRepository(std::shared_ptr<sql::Database> database,
                                                             const std::string& settingsFolder,
                                                             std::shared_ptr<const UuidGenerator> uuids)
    : database_(database),
      legacyFile_(settingsFolder.empty() ? fs::path() : fs::path(settingsFolder) / kLegacyFileName),
      uuids_(uuids ? std::move(uuids) : std::make_shared<const UuidGenerator>()),
      importer_(
          database, kMigrationKey,
          // Always "yes": the marker is recorded for a missing or empty file too.
          [] { return true; }, [this] { return readLegacyFilters(); },
          [this](const std::vector<SavedKestrunFilter>& legacy) {
            for (const auto& s : legacy) writeRow(s, true);
            importedCount_ = static_cast<int>(legacy.size());
          }) {}

void SqliteKestrunFilterRepository::ensureImported() {
  try {
    importer_.ensureImported();
  } catch (const std::exception& e) {
    importedCount_ = -1;  // rolled back: nothing was imported
    {
      std::lock_guard lock(logMutex_);
      if (lastLoggedImportError_ != e.what()) {
        lastLoggedImportError_ = e.what();
        getLogger().error("SqliteKestrunFilterRepository: Import of " + legacyFile_.string() +
                              " failed; the file and the stored filters are left as they were",
                          e.what());
      }
    }
    throw;
  }
  // Logged once the rows and the marker are committed, by whichever caller comes first.
  if (const int count = importedCount_.exchange(-1); count > 0)
    getLogger().info("Imported " + std::to_string(count) + " saved filters from JSON to SQLite");
}

std::vector<SavedKestrunFilter> SqliteKestrunFilterRepository::readLegacyFilters() const {
  const auto decoded = readLegacyJsonArray(legacyFile_, "Saved filters", "saved filters file");
  if (!decoded) return {};
  std::vector<SavedKestrunFilter> legacy;
  legacy.reserve(decoded->size());
  for (const auto& element : *decoded) legacy.push_back(SavedKestrunFilter::fromMap(element));
  return legacy;
}

void SqliteKestrunFilterRepository::writeRow(const SavedKestrunFilter& saved, bool upsert) {
  const std::string insert = std::string("INSERT INTO saved_filters (") + kSavedFilterColumns + ") VALUES (?, ?, ?, ?, ?, ?)";
  database_->execute(upsert ? insert +
                                  " ON CONFLICT(id) DO UPDATE SET name = excluded.name, filters_json = excluded.filters_json, "
                                  "file_version = excluded.file_version, updated_at = excluded.updated_at, "
                                  "created_at = excluded.created_at"
                            : insert,
                     savedFilterArgs(saved));
}

std::vector<SavedKestrunFilter> SqliteKestrunFilterRepository::getFilters() {
  ensureImported();
  std::vector<SavedKestrunFilter> out;
  for (const auto& row : database_->select(std::string("SELECT ") + kSavedFilterColumns +
                                           " FROM saved_filters ORDER BY created_at ASC, id ASC"))
    out.push_back(savedFilterFromRow(row));
  return out;
}

void SqliteKestrunFilterRepository::saveFilter(const std::string& name, const std::vector<KestrunFilter>& filters) {
  ensureImported();
  const DateTime now = clock().nowUtc();
  Versionable stamps;
  stamps.updatedAt = now;
  stamps.createdAt = now;
  writeRow(SavedKestrunFilter(uuids_->v4(), name, filters, stamps), false);
  notifyCloudSyncWrite();
}

void SqliteKestrunFilterRepository::deleteFilter(const std::string& id) {
  ensureImported();
  database_->execute("DELETE FROM saved_filters WHERE id = ?", {id});
  notifyCloudSyncWrite();
}

}  // namespace kestrun
