#include "core/data/database/table_ref.h"

namespace kestrun::table_sql {

void appendIdentifier(std::string& sql, std::string_view name) {
  sql += '"';
  sql += name;
  sql += '"';
}

sql::Args valuesOf(const sql::ColumnValues& values) {
  sql::Args args;
  args.reserve(values.size());
  for (const auto& [column, value] : values) args.push_back(value);
  return args;
}

std::string insertSql(std::string_view table, sql::InsertMode mode, const sql::ColumnValues& values) {
  std::string sql(sql::insertVerb(mode));
  sql += " INTO ";
  appendIdentifier(sql, table);
  if (values.empty()) return sql + " DEFAULT VALUES";
  sql += " (";
  std::string placeholders;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) {
      sql += ", ";
      placeholders += ", ";
    }
    appendIdentifier(sql, values[i].first);
    placeholders += '?';
  }
  return sql + ") VALUES (" + placeholders + ")";
}

std::string upsertSql(std::string_view table, const sql::ColumnValues& values,
                      const std::vector<std::string_view>& key) {
  std::string sql = insertSql(table, sql::InsertMode::insert, values);
  sql += " ON CONFLICT(";
  for (size_t i = 0; i < key.size(); ++i) {
    if (i) sql += ", ";
    appendIdentifier(sql, key[i]);
  }
  sql += ") DO UPDATE SET ";
  bool first = true;
  for (const auto& [column, value] : values) {
    if (!first) sql += ", ";
    first = false;
    appendIdentifier(sql, column);
    sql += " = excluded.";
    appendIdentifier(sql, column);
  }
  return sql;
}

std::string updateSql(std::string_view table, const sql::ColumnValues& values, std::string_view where) {
  std::string sql = "UPDATE ";
  appendIdentifier(sql, table);
  sql += " SET ";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) sql += ", ";
    appendIdentifier(sql, values[i].first);
    sql += " = ?";
  }
  if (!where.empty()) {
    sql += " WHERE ";
    sql += where;
  }
  return sql;
}

}  // namespace kestrun::table_sql
