#include "core/data/database/table_ref.h"

#include <algorithm>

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

std::string namedColumnsSelect(std::string_view table, std::span<const std::string_view> tableColumns,
                               std::span<const std::string_view> always, const std::vector<std::string>& requested) {
  std::vector<std::string_view> chosen;
  auto choose = [&](std::string_view name) {
    const auto column = std::find(tableColumns.begin(), tableColumns.end(), name);
    // The chosen view points into the generated column list, never into the caller's text.
    if (column != tableColumns.end() && std::find(chosen.begin(), chosen.end(), *column) == chosen.end())
      chosen.push_back(*column);
  };
  for (auto name : always) choose(name);
  for (const auto& name : requested) choose(name);
  std::string sql = "SELECT ";
  for (size_t i = 0; i < chosen.size(); ++i) {
    if (i) sql += ", ";
    appendIdentifier(sql, chosen[i]);
  }
  if (chosen.empty()) sql += "1";
  sql += " FROM ";
  appendIdentifier(sql, table);
  return sql;
}

}  // namespace kestrun::table_sql
