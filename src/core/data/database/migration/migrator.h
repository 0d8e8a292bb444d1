#pragma once
// Runs the schema operations of one upgrade step on the writer connection, taking every table, column
// and index definition from the snapshot of the step's target version.
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "core/data/database/migration/schema_snapshot.h"
#include "core/data/database/sqlite/sqlite_connection.h"

namespace kestrun::migration {

// Called before each statement a step runs; a throw fails the step there (tests inject failures).
using StatementHook = std::function<void(int fromVersion, std::string_view sql)>;

class Migrator {
 public:
  Migrator(sql::Connection& db, const SchemaSnapshot& snapshot, StatementHook hook = {});

  const SchemaSnapshot& snapshot() const { return snapshot_; }

  // CREATE TABLE IF NOT EXISTS with the snapshot's layout; an existing table stays as it is.
  void createTable(std::string_view table);
  // ALTER TABLE ... ADD COLUMN with the snapshot's definition of the column.
  void addColumn(std::string_view table, std::string_view column);
  // The same for each column, in the order given.
  void addColumns(std::string_view table, std::initializer_list<std::string_view> columns);
  // The snapshot's statement of an index, unchanged.
  void createIndex(std::string_view name);
  // DROP TABLE IF EXISTS.
  void dropTable(std::string_view table);
  // Rebuilds a table to the snapshot's layout, keeping its rows (copied column by column by name) and
  // its indexes and triggers. Runs in a savepoint, so inside a step it is part of the step's transaction.
  // Foreign-key enforcement cannot change inside a transaction: there it must already be off.
  void rebuildTable(std::string_view table);

  // A statement of the step's own.
  void execute(std::string_view sql);
  std::vector<sql::Row> select(std::string_view sql, const sql::Args& args = {});

 private:
  void run(std::string_view sql);

  sql::Connection& db_;
  const SchemaSnapshot& snapshot_;
  StatementHook hook_;
};

}  // namespace kestrun::migration
