#pragma once
// The app's one relational database: the SQLite file "kestrun.sqlite" in the data folder, one writer and
// four reader connections, schema version 44. Building the object touches no file; the first statement
// opens it (folder and file checks, WAL, the connections with their pragmas, then the schema on the
// writer). A failed opening stays failed for this object; a closed object cannot be opened again.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/variable_column_map.h"
#include "core/data/database/generated/table_forward.h"
#include "core/data/database/schema/schema_catalog.h"
#include "core/data/database/sqlite/pooled_database.h"
#include "core/data/database/table_ref.h"

namespace kestrun {

struct IndexEntity {
  std::string_view name;
  std::string_view statement;
};

// A table or an index of the current schema, in creation order.
struct SchemaEntity {
  enum class Kind { table, index } kind;
  std::string_view name;
  std::string sql;
};

// Failure to create or write the database file; the message is the one users see.
class DatabaseAccessError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The upgrade of an older file (stored version 1 to 43) to the current version, run on the writer.
using SchemaUpgrade = std::function<void(sql::Connection& writer, int fromVersion, int toVersion)>;

// The id of the devices row that stands in for "no device": a session without a device saves with it.
inline constexpr int64_t kPlaceholderDeviceId = -1;

class KestrunDatabase : public sql::Database, public TrainingSessionColumnSource {
 public:
  // `dataFolder` is asked at the moment of opening; by default the app's data folder.
  explicit KestrunDatabase(std::function<std::string()> dataFolder = {}, int readerCount = 4);
  // A fixed data folder (tests, tools).
  explicit KestrunDatabase(const std::string& dataFolder, int readerCount = 4);

  static constexpr int schemaVersion = schema::kCurrentVersion;
  // "kestrun.sqlite" behind the build profile's storage prefix.
  static std::string getDatabaseFileName();
  // The file path, known once the database is open (empty before).
  std::string filePath() const;

  // The upgrade used for files of versions 1 to 43 (by default the step-by-step upgrade of
  // migration/schema_upgrade.h). Without one, such a file fails to open.
  static void setSchemaUpgrade(SchemaUpgrade upgrade);

  // The current tables and indexes, in creation order.
  static std::vector<SchemaEntity> allSchemaEntities();

  // The kind of a training_sessions column from the current table definition (getColumnType asks it).
  std::optional<ColumnStorageKind> trainingSessionColumnKind(std::string_view column) const override;

#include "core/data/database/generated/database_accessors.inc"

 private:
  class Opener;
  Opener* opener_;
};

// The statements a new file receives, in order (tables, the declared indexes, the open-hook indexes).
std::vector<std::string> newFileStatements();

}  // namespace kestrun
