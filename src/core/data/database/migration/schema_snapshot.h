#pragma once
// The schema as it stood at one past version (5 to 44): its tables in creation order, then its indexes.
// Only a description taken from the table definitions; building one reads nothing from a file.
#include <string>
#include <string_view>
#include <vector>

#include "core/data/database/schema/schema_catalog.h"

namespace kestrun::migration {

inline constexpr int kFirstSnapshotVersion = 5;

class SchemaSnapshot {
 public:
  // Throws ArgumentError for a version that has no snapshot.
  explicit SchemaSnapshot(int version);

  int version() const { return version_; }
  const std::vector<const schema::TableLayout*>& tables() const { return tables_; }
  const std::vector<std::string_view>& indexes() const { return indexes_; }

  bool hasTable(std::string_view name) const;
  // The layout of a table of this version; asking for one the version lacks is a programming error
  // (StateError).
  const schema::TableLayout& table(std::string_view name) const;
  // A column of a table of this version, found by SQL name (StateError when missing).
  const schema::ColumnDef& column(std::string_view table, std::string_view column) const;
  // The statement of an index of this version, found by name (StateError when missing).
  std::string_view index(std::string_view name) const;

  // The statements that create this version from nothing: every table, then every index.
  std::vector<std::string> createStatements() const;

 private:
  int version_;
  std::vector<const schema::TableLayout*> tables_;
  std::vector<std::string_view> indexes_;
};

// The name of the index an index statement creates ("CREATE INDEX [IF NOT EXISTS] name ON ...").
std::string_view indexNameOf(std::string_view statement);

// DDL of the migrator, from layouts of a snapshot.
std::string quoteIdentifier(std::string_view name);
// "ALTER TABLE \"table\" ADD COLUMN <definition>;"
std::string addColumnSql(const schema::TableLayout& table, const schema::ColumnDef& column);
// "DROP TABLE IF EXISTS \"table\";"
std::string dropTableSql(std::string_view table);
// The layout's CREATE TABLE IF NOT EXISTS statement under another table name.
std::string createTableSqlAs(const schema::TableLayout& layout, std::string_view tableName);

}  // namespace kestrun::migration
