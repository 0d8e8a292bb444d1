#include "core/data/database/migration/migrator.h"

#include "core/kernel/errors.h"

namespace kestrun::migration {

namespace {

bool pragmaOn(sql::Connection& db, std::string_view pragma) {
  auto rows = db.select("PRAGMA " + std::string(pragma));
  return !rows.empty() && rows.front().readInt(pragma).value_or(0) != 0;
}

}  // namespace

Migrator::Migrator(sql::Connection& db, const SchemaSnapshot& snapshot, StatementHook hook)
    : db_(db), snapshot_(snapshot), hook_(std::move(hook)) {}

void Migrator::run(std::string_view sql) {
  if (hook_) hook_(snapshot_.version() - 1, sql);
  db_.exec(sql);
}

void Migrator::createTable(std::string_view table) { run(snapshot_.table(table).createSql()); }

void Migrator::addColumn(std::string_view table, std::string_view column) {
  run(addColumnSql(snapshot_.table(table), snapshot_.column(table, column)));
}

void Migrator::addColumns(std::string_view table, std::initializer_list<std::string_view> columns) {
  for (auto name : columns) addColumn(table, name);
}

void Migrator::createIndex(std::string_view name) { run(snapshot_.index(name)); }

void Migrator::dropTable(std::string_view table) { run(dropTableSql(table)); }

void Migrator::execute(std::string_view sql) { run(sql); }

std::vector<sql::Row> Migrator::select(std::string_view sql, const sql::Args& args) {
  if (hook_) hook_(snapshot_.version() - 1, sql);
  return db_.select(sql, args);
}

void Migrator::rebuildTable(std::string_view table) {
  const auto& layout = snapshot_.table(table);
  const bool foreignKeys = pragmaOn(db_, "foreign_keys");
  if (foreignKeys && db_.inTransaction())
    throw StateError("Rebuilding " + std::string(table) +
                     " needs foreign keys switched off before the transaction begins");
  if (foreignKeys) run("PRAGMA foreign_keys = OFF;");
  const std::string savepoint = quoteIdentifier("rebuild_" + std::string(table));
  bool legacySwitched = false;
  run("SAVEPOINT " + savepoint);
  try {
    std::vector<std::string> dependents;
    for (const auto& row :
         db_.select("SELECT sql FROM sqlite_master WHERE tbl_name = ? AND type IN ('index', 'trigger', 'view') "
                    "AND sql IS NOT NULL ORDER BY rowid",
                    {std::string(table)}))
      dependents.push_back(row.requireText("sql"));

    const std::string temporary = "tmp_for_copy_" + std::string(table);
    run(createTableSqlAs(layout, temporary));
    std::string columns;
    for (const auto& c : layout.columns) {
      if (!columns.empty()) columns += ", ";
      columns += quoteIdentifier(c.name);
    }
    run("INSERT INTO " + quoteIdentifier(temporary) + " (" + columns + ") SELECT " + columns + " FROM " +
        quoteIdentifier(table) + ";");
    run("DROP TABLE " + quoteIdentifier(table) + ";");
    // The rename must not rewrite references to the table in the rest of the schema.
    if (!pragmaOn(db_, "legacy_alter_table")) {
      run("PRAGMA legacy_alter_table = 1;");
      legacySwitched = true;
    }
    run("ALTER TABLE " + quoteIdentifier(temporary) + " RENAME TO " + quoteIdentifier(table) + ";");
    if (legacySwitched) {
      run("PRAGMA legacy_alter_table = 0;");
      legacySwitched = false;
    }
    for (const auto& statement : dependents) run(statement);
    run("RELEASE " + savepoint);
  } catch (...) {
    try {
      db_.exec("ROLLBACK TO " + savepoint);
      db_.exec("RELEASE " + savepoint);
      if (legacySwitched) db_.exec("PRAGMA legacy_alter_table = 0;");
      if (foreignKeys) db_.exec("PRAGMA foreign_keys = ON;");
    } catch (...) {
    }
    throw;
  }
  if (foreignKeys) run("PRAGMA foreign_keys = ON;");
}

}  // namespace kestrun::migration
