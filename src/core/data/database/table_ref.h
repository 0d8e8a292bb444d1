#pragma once
// Typed statements on one table of the store. SQL text is assembled only from the generated table
// descriptor (table and column names) and from fixed fragments written in code; every value is bound.
// Members are templates so that a TableRef can be named with a forward-declared descriptor.
#include <optional>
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
sql::Args valuesOf(const sql::ColumnValues& values);
}  // namespace table_sql

template <class T>
class TableRef {
 public:
  explicit TableRef(sql::Database& db) : db_(db) {}


  // Inserts the present values; a missing required value throws sql::MissingFieldError first.
  // Answers the new rowid.
  template <class U = T>
  int64_t insert(const typename U::Companion& row, sql::InsertMode mode = sql::InsertMode::insert) const {
    row.checkInsert();
    const auto values = row.toColumns();
    return db_.insert(table_sql::insertSql(U::name, mode, values), table_sql::valuesOf(values), {std::string(U::name)});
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
    std::vector<typename U::Record> out;
    for (const auto& row : db_.select(sql, args)) out.push_back(U::Record::fromRow(row));
    return out;
  }
  template <class U = T>
  std::optional<typename U::Record> selectFirst(std::string_view tail, const sql::Args& args = {}) const {
    auto rows = select<U>(std::string(tail) + " LIMIT 1", args);
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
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
