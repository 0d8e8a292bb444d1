#pragma once
// Typed statements on one table of the store. SQL text is assembled only from the generated table
// descriptor (table and column names) and from fixed fragments written in code; every value is bound.
// Members are templates so that a TableRef can be named with a forward-declared descriptor.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/database/sqlite/field.h"
#include "core/data/database/sqlite/pooled_database.h"

namespace kestrun {

namespace table_sql {
void appendIdentifier(std::string& sql, std::string_view name);
std::string insertSql(std::string_view table, sql::InsertMode mode, const sql::ColumnValues& values);
std::string upsertSql(std::string_view table, const sql::ColumnValues& values, const std::vector<std::string_view>& key);
std::string updateSql(std::string_view table, const sql::ColumnValues& values, std::string_view where);
template <size_t N>
std::string aliasedColumns(std::string_view alias, const std::array<std::string_view, N>& columns) {
  std::string out;
  for (size_t i = 0; i < N; ++i) {
    if (i) out += ", ";
    appendIdentifier(out, alias);
    out += '.';
    appendIdentifier(out, columns[i]);
    out += " AS ";
    appendIdentifier(out, std::string(alias) + "." + std::string(columns[i]));
  }
  return out;
}
sql::Args valuesOf(const sql::ColumnValues& values);
// "SELECT \"a\", \"b\" FROM \"table\"": the always-selected columns, then each requested name that is a
// column of the table, in request order, without repeats. Only names from `tableColumns` reach the text;
// a requested name that is no column is left out, which is not an error.
std::string namedColumnsSelect(std::string_view table, std::span<const std::string_view> tableColumns,
                               std::span<const std::string_view> always, const std::vector<std::string>& requested);
}  // namespace table_sql

template <class T>
class TableRef {
 public:
  explicit TableRef(sql::Database& db) : db_(db) {}

  // The select list of every column as "alias.column", for joined selects whose rows are read with
  // Record::fromRow(row, alias): "\"s\".\"id\" AS \"s.id\", ...".
  template <class U = T>
  static std::string aliasedColumns(std::string_view alias) {
    return table_sql::aliasedColumns(alias, U::columns);
  }


  // Inserts the present values; a missing required value throws sql::MissingFieldError first.
  // Answers the new rowid.
  template <class U = T>
  int64_t insert(const typename U::Companion& row, sql::InsertMode mode = sql::InsertMode::insert) const {
    row.checkInsert();
    const auto values = row.toColumns();
    return db_.insert(table_sql::insertSql(U::name, mode, values), table_sql::valuesOf(values), {std::string(U::name)});
  }
  // The same with the conflict mode's count of written rows: 0 when insert-or-ignore kept a stored row.
  template <class U = T>
  int64_t write(const typename U::Companion& row, sql::InsertMode mode) const {
    row.checkInsert();
    const auto values = row.toColumns();
    return db_.execute(table_sql::insertSql(U::name, mode, values), table_sql::valuesOf(values),
                       {std::string(U::name)});
  }
  // Inserts a whole row: every member that is not null.
  template <class U = T>
  int64_t insertRecord(const typename U::Record& row, sql::InsertMode mode = sql::InsertMode::insert) const {
    const auto values = row.toColumns();
    return db_.insert(table_sql::insertSql(U::name, mode, values), table_sql::valuesOf(values), {std::string(U::name)});
  }
  // Inserts, or on a conflict of the primary key updates every given column of the existing row.
  template <class U = T>
  void upsert(const typename U::Companion& row) const {
    row.checkInsert();
    const auto values = row.toColumns();
    std::vector<std::string_view> key(U::primaryKey.begin(), U::primaryKey.end());
    db_.execute(table_sql::upsertSql(U::name, values, key), table_sql::valuesOf(values), {std::string(U::name)});
  }
  // `tail` is fixed SQL after the FROM clause ("WHERE id = ? ORDER BY start_time"), never built from values.
  template <class U = T>
  std::vector<typename U::Record> select(std::string_view tail = {}, const sql::Args& args = {}) const {
    std::string sql = "SELECT * FROM ";
    table_sql::appendIdentifier(sql, U::name);
    if (!tail.empty()) {
      sql += ' ';
      sql += tail;
    }
    // Each row becomes its record as it is read, so a long range never holds all rows twice.
    std::vector<typename U::Record> out;
    db_.forEachRow(sql, args, [&](const sql::Row& row) { out.push_back(U::Record::fromRow(row)); });
    return out;
  }
  template <class U = T>
  std::optional<typename U::Record> selectFirst(std::string_view tail, const sql::Args& args = {}) const {
    auto rows = select<U>(std::string(tail) + " LIMIT 1", args);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
  }
  // Rows of the always-selected columns plus the requested ones that the table has (see namedColumnsSelect);
  // `tail` as for select().
  template <class U = T>
  std::vector<sql::Row> selectNamedColumns(std::span<const std::string_view> always,
                                           const std::vector<std::string>& requested, std::string_view tail,
                                           const sql::Args& args = {}) const {
    std::string sql = table_sql::namedColumnsSelect(U::name, U::columns, always, requested);
    if (!tail.empty()) {
      sql += ' ';
      sql += tail;
    }
    return db_.select(sql, args);
  }
  // Whether the table holds a row: "SELECT 1 FROM table LIMIT 1".
  template <class U = T>
  bool hasAnyRow() const {
    std::string sql = "SELECT 1 FROM ";
    table_sql::appendIdentifier(sql, U::name);
    return !db_.select(sql + " LIMIT 1").empty();
  }
  // Sets the present values on the rows matching `where` (fixed SQL); answers the changed rows.
  template <class U = T>
  int64_t update(const typename U::Companion& values, std::string_view where, const sql::Args& args = {}) const {
    const auto columns = values.toColumns();
    if (columns.empty()) return 0;
    sql::Args all = table_sql::valuesOf(columns);
    all.insert(all.end(), args.begin(), args.end());
    return db_.execute(table_sql::updateSql(U::name, columns, where), all, {std::string(U::name)});
  }
  template <class U = T>
  int64_t deleteWhere(std::string_view where, const sql::Args& args = {}) const {
    std::string sql = "DELETE FROM ";
    table_sql::appendIdentifier(sql, U::name);
    if (!where.empty()) {
      sql += " WHERE ";
      sql += where;
    }
    return db_.execute(sql, args, {std::string(U::name)});
  }
  template <class U = T>
  int64_t count(std::string_view where = {}, const sql::Args& args = {}) const {
    std::string sql = "SELECT COUNT(*) AS c FROM ";
    table_sql::appendIdentifier(sql, U::name);
    if (!where.empty()) {
      sql += " WHERE ";
      sql += where;
    }
    return db_.select(sql, args).front().requireInt("c");
  }

 private:
  sql::Database& db_;
};

}  // namespace kestrun
