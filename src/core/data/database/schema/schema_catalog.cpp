#include "core/data/database/schema/schema_catalog.h"

#include <algorithm>

#include "core/data/database/generated/schema_data.h"

namespace kestrun::schema {

std::string_view columnKindName(ColumnKind kind) {
  switch (kind) {
    case ColumnKind::text:
      return "text";
    case ColumnKind::integer:
      return "integer";
    case ColumnKind::real:
      return "real";
    case ColumnKind::boolean:
      return "boolean";
    case ColumnKind::dateTime:
      return "dateTime";
    case ColumnKind::blob:
      return "blob";
  }
  return "text";
}

std::string_view ColumnDef::sqlType() const {
  switch (kind) {
    case ColumnKind::text:
      return "TEXT";
    case ColumnKind::real:
      return "REAL";
    case ColumnKind::blob:
      return "BLOB";
    default:
      return "INTEGER";
  }
}

bool ColumnDef::autoIncrement() const { return constraint.find("AUTOINCREMENT") != std::string_view::npos; }

std::string ColumnDef::definitionSql() const {
  std::string out = "\"";
  out += name;
  out += "\" ";
  out += sqlType();
  out += notNull ? " NOT NULL" : " NULL";
  if (!constraint.empty()) {
    out += ' ';
    out += constraint;
  }
  return out;
}

const ColumnDef* TableLayout::column(std::string_view sqlName) const {
  for (const auto& c : columns)
    if (c.name == sqlName) return &c;
  return nullptr;
}

std::vector<std::string_view> TableLayout::primaryKey() const {
  std::vector<std::string_view> key;
  for (std::string_view c : constraints) {
    auto open = c.find('(');
    if (c.substr(0, 11) != "PRIMARY KEY" || open == std::string_view::npos) continue;
    std::string_view inside = c.substr(open + 1, c.rfind(')') - open - 1);
    while (!inside.empty()) {
      auto comma = inside.find(',');
      std::string_view part = inside.substr(0, comma);
      while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
      while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
      key.push_back(part);
      if (comma == std::string_view::npos) break;
      inside.remove_prefix(comma + 1);
    }
  }
  if (key.empty())
    for (const auto& c : columns)
      if (c.constraint.find("PRIMARY KEY") != std::string_view::npos) key.push_back(c.name);
  return key;
}

std::string TableLayout::createSql() const {
  std::string out = "CREATE TABLE IF NOT EXISTS \"";
  out += name;
  out += "\" (";
  bool first = true;
  for (const auto& c : columns) {
    if (!first) out += ", ";
    first = false;
    out += c.definitionSql();
  }
  for (std::string_view t : constraints) {
    out += ", ";
    out += t;
  }
  out += ");";
  return out;
}

std::span<const TableLayout> allLayouts() { return generated::layouts(); }

const TableLayout* layoutAt(std::string_view table, int version) {
  for (const auto& l : generated::layouts())
    if (l.name == table && l.covers(version)) return &l;
  return nullptr;
}

std::vector<const TableLayout*> tablesAt(int version) {
  std::vector<const TableLayout*> out;
  for (std::string_view name : generated::tableOrder(version))
    if (auto l = layoutAt(name, version)) out.push_back(l);
  return out;
}

std::vector<std::string_view> indexesAt(int version) {
  std::vector<std::string_view> out;
  for (const auto& index : generated::indexes())
    if (version >= index.fromVersion && version <= index.toVersion) out.push_back(index.statement);
  return out;
}

}  // namespace kestrun::schema
