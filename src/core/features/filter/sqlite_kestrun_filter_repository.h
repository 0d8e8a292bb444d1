#pragma once
// Saved filters as rows of "saved_filters". Sets that earlier versions kept in "saved_filters.json" of the
// settings folder are brought into the table once, before the first operation touches it, under the marker
// "saved-filters-json-to-sqlite-v1"; the marker is written even when there was nothing to import, so a
// missing or empty file is never looked at again.
//
// A legacy file that cannot be read or decoded fails the operation that met it: no marker and no rows are
// written (one transaction), the file is left as it is, and the next operation tries again. The failure is
// logged once, not on every retry.
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/data/legacy/legacy_storage_importer.h"
#include "core/features/filter/abstract_kestrun_filter_repository.h"

namespace kestrun {

namespace sql {
class Database;
}
class UuidGenerator;

class SqliteKestrunFilterRepository : public AbstractKestrunFilterRepository {
 public:
  static constexpr const char* kMigrationKey = "saved-filters-json-to-sqlite-v1";
  static constexpr const char* kLegacyFileName = "saved_filters.json";

  // Touches neither the folder nor the database. An empty settings folder means there is no legacy file.
  // Without a generator, ids come from the plain UUID generator.
  SqliteKestrunFilterRepository(std::shared_ptr<sql::Database> database, const std::string& settingsFolder,
                                std::shared_ptr<const UuidGenerator> uuids = {});

  // Ordered by creation time, then id; rows without a creation time first. A stored row whose filters do
  // not decode fails the whole read.
  std::vector<SavedKestrunFilter> getFilters() override;
  void saveFilter(const std::string& name, const std::vector<KestrunFilter>& filters) override;
  void deleteFilter(const std::string& id) override;

  const std::filesystem::path& legacyFile() const { return legacyFile_; }

 private:
  void ensureImported();
  std::vector<SavedKestrunFilter> readLegacyFilters() const;
  void writeRow(const SavedKestrunFilter& saved, bool upsert);

  std::shared_ptr<sql::Database> database_;
  std::filesystem::path legacyFile_;
  std::shared_ptr<const UuidGenerator> uuids_;
  LegacyStorageImporter<std::vector<SavedKestrunFilter>> importer_;
  std::atomic<int> importedCount_{-1};  // set inside the import's transaction
  std::mutex logMutex_;
  std::string lastLoggedImportError_;
};

}  // namespace kestrun
