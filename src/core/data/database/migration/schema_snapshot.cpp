#include "core/data/database/migration/schema_snapshot.h"

#include "core/kernel/errors.h"

namespace kestrun::migration {

SchemaSnapshot::SchemaSnapshot(int version) : version_(version) {
  if (version < kFirstSnapshotVersion || version > schema::kCurrentVersion)
    throw ArgumentError("No schema snapshot of version " + std::to_string(version));
  tables_ = schema::tablesAt(version);
  indexes_ = schema::indexesAt(version);
}

bool SchemaSnapshot::hasTable(std::string_view name) const {
  for (auto t : tables_)
    if (t->name == name) return true;
  return false;
}

const schema::TableLayout& SchemaSnapshot::table(std::string_view name) const {
  for (auto t : tables_)
    if (t->name == name) return *t;
  throw StateError("Schema version " + std::to_string(version_) + " has no table " + std::string(name));
}

const schema::ColumnDef& SchemaSnapshot::column(std::string_view table, std::string_view column) const {
  if (auto c = this->table(table).column(column)) return *c;
  throw StateError("Schema version " + std::to_string(version_) + " has no column " + std::string(table) + "." +
                   std::string(column));
}

std::string_view SchemaSnapshot::index(std::string_view name) const {
  for (auto statement : indexes_)
    if (indexNameOf(statement) == name) return statement;
  throw StateError("Schema version " + std::to_string(version_) + " has no index " + std::string(name));
}

std::vector<std::string> SchemaSnapshot::createStatements() const {
  std::vector<std::string> out;
  for (auto t : tables_) out.push_back(t->createSql());
  for (auto index : indexes_) out.emplace_back(index);
  return out;
}

std::string_view indexNameOf(std::string_view statement) {
  constexpr std::string_view create = "CREATE INDEX ";
  constexpr std::string_view ifNotExists = "IF NOT EXISTS ";
  if (statement.substr(0, create.size()) != create) return {};
  statement.remove_prefix(create.size());
  if (statement.substr(0, ifNotExists.size()) == ifNotExists) statement.remove_prefix(ifNotExists.size());
  return statement.substr(0, statement.find(' '));
}

std::string quoteIdentifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

std::string addColumnSql(const schema::TableLayout& table, const schema::ColumnDef& column) {
  return "ALTER TABLE " + quoteIdentifier(table.name) + " ADD COLUMN " + column.definitionSql() + ";";
}

std::string dropTableSql(std::string_view table) { return "DROP TABLE IF EXISTS " + quoteIdentifier(table) + ";"; }

std::string createTableSqlAs(const schema::TableLayout& layout, std::string_view tableName) {
  schema::TableLayout renamed = layout;
  renamed.name = tableName;
  return renamed.createSql();
}

}  // namespace kestrun::migration
