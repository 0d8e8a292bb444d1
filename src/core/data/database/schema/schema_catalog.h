#pragma once
// The table definitions of every schema version, as data. They come from the *.schema files beside this
// header (the one source of truth), turned into C++ at build time; a new file's DDL, the row records and
// the schema tests are all derived from them. Identifiers and constraint texts in DDL come only from here.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrun::schema {

inline constexpr int kCurrentVersion = 44;

// How a column's value is read and written; date-times and booleans are stored as INTEGER.
enum class ColumnKind { text, integer, real, boolean, dateTime, blob };
std::string_view columnKindName(ColumnKind kind);

struct ColumnDef {
  std::string_view name;        // SQL name
  std::string_view field;       // member name of the row record
  ColumnKind kind;
  bool notNull;
  std::string_view constraint;  // text after NULL / NOT NULL, verbatim ("" when none)
  std::string_view defaultExpr; // the DEFAULT expression inside `constraint`, "" when none

  std::string_view sqlType() const;  // INTEGER, TEXT, REAL or BLOB
  bool autoIncrement() const;
  // "\"name\" TYPE NOT NULL constraint"
  std::string definitionSql() const;
};

struct TableLayout {
  std::string_view name;
  int fromVersion;
  int toVersion;
  std::span<const ColumnDef> columns;
  std::span<const std::string_view> constraints;  // table constraints, verbatim, in order

  bool covers(int version) const { return version >= fromVersion && version <= toVersion; }
  const ColumnDef* column(std::string_view sqlName) const;
  std::vector<std::string_view> primaryKey() const;
  // "CREATE TABLE IF NOT EXISTS \"name\" (columns, constraints);"
  std::string createSql() const;
};

// Every layout of every table, grouped by table in creation order.
std::span<const TableLayout> allLayouts();
// The layout of `table` at `version`, or nullptr when the table is not part of that version.
const TableLayout* layoutAt(std::string_view table, int version);
inline const TableLayout* currentLayout(std::string_view table) { return layoutAt(table, kCurrentVersion); }
// The tables of a version in creation order.
std::vector<const TableLayout*> tablesAt(int version);
// The index statements of a version, in order.
std::vector<std::string_view> indexesAt(int version);

}  // namespace kestrun::schema
