#include "old_schema_file.h"

#include <algorithm>
#include <cstdio>
#include <regex>

#include "core/data/database/migration/schema_snapshot.h"
#include "core/data/database/migration/schema_upgrade.h"
#include "core/data/database/schema/schema_catalog.h"

namespace kestrun::testing {

namespace {

using migration::quoteIdentifier;

struct ColumnInfo {
  std::string name{};
  std::string type{};
  bool key = false;
  bool flag = false;                      // CHECK (column IN (0, 1))
  std::string parentTable{}, parentColumn{};  // foreign key
};

std::vector<std::string> tableNames(sql::Connection& db) {
  std::vector<std::string> out;
  for (const auto& r :
       db.select("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid"))
    out.push_back(r.requireText("name"));
  return out;
}

std::string columnType(sql::Connection& db, const std::string& table, const std::string& column) {
  for (const auto& r : db.select("SELECT name, type FROM pragma_table_info(?)", {table}))
    if (r.requireText("name") == column) return r.requireText("type");
  return "TEXT";
}

std::vector<ColumnInfo> columnsOf(sql::Connection& db, const std::string& table) {
  std::vector<ColumnInfo> out;
  for (const auto& r : db.select("SELECT name, type, pk FROM pragma_table_info(?)", {table}))
    out.push_back({r.requireText("name"), r.requireText("type"), r.requireInt("pk") > 0});
  auto find = [&](const std::string& name) -> ColumnInfo* {
    for (auto& c : out)
      if (c.name == name) return &c;
    return nullptr;
  };
  for (const auto& r :
       db.select("SELECT \"from\" AS f, \"table\" AS t, \"to\" AS c FROM pragma_foreign_key_list(?)", {table}))
    if (auto c = find(r.requireText("f"))) {
      c->parentTable = r.requireText("t");
      c->parentColumn = r.requireText("c");
    }
  for (const auto& index : db.select("SELECT name FROM pragma_index_list(?) WHERE \"unique\" = 1", {table})) {
    auto cols = db.select("SELECT name FROM pragma_index_info(?)", {index.requireText("name")});
    if (cols.size() == 1)
      if (auto c = find(cols.front().requireText("name"))) c->key = true;
  }
  const std::string sqlText =
      db.select("SELECT sql FROM sqlite_master WHERE name = ?", {table}).front().requireText("sql");
  static const std::regex flagCheck(R"re(CHECK \("?(\w+)"? IN \(0, 1\)\))re");
  for (std::sregex_iterator it(sqlText.begin(), sqlText.end(), flagCheck), end; it != end; ++it)
    if (auto c = find((*it)[1].str())) c->flag = true;
  return out;
}

// The value that identifies row `i` of a table in a key or unique column.
sql::Value keyValue(const std::string& table, const std::string& type, int i) {
  if (type == "INTEGER") return int64_t{i + 1};
  if (type == "REAL") return i + 1.5;
  return table + ":" + std::to_string(i);
}

sql::Value valueFor(sql::Connection& db, const std::string& table, const ColumnInfo& c, int i) {
  if (!c.parentTable.empty()) return keyValue(c.parentTable, columnType(db, c.parentTable, c.parentColumn), i);
  if (c.key) return keyValue(table, c.type, i);
  if (c.flag) return int64_t{i % 2};
  if (c.type == "INTEGER") return int64_t{1000 + 7 * i};
  if (c.type == "REAL") return i + 0.25;
  return c.name + " of " + table + " #" + std::to_string(i);
}

void insertRows(sql::Connection& db, int rows) {
  for (const auto& table : tableNames(db)) {
    const auto columns = columnsOf(db, table);
    std::string names, marks;
    for (const auto& c : columns) {
      names += (names.empty() ? "" : ", ") + quoteIdentifier(c.name);
      marks += marks.empty() ? "?" : ", ?";
    }
    const std::string insert = "INSERT INTO " + quoteIdentifier(table) + " (" + names + ") VALUES (" + marks + ")";
    for (int i = 0; i < rows; ++i) {
      sql::Args args;
      for (const auto& c : columns) args.push_back(valueFor(db, table, c, i));
      db.execute(insert, args);
    }
  }
}

std::string text(const sql::Value& v) {
  if (std::holds_alternative<std::monostate>(v)) return "NULL";
  if (auto i = std::get_if<int64_t>(&v)) return "i:" + std::to_string(*i);
  if (auto d = std::get_if<double>(&v)) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "r:%.17g", *d);
    return buffer;
  }
  if (auto s = std::get_if<std::string>(&v)) return "t:" + *s;
  return "b:" + std::to_string(std::get<sql::Blob>(v).size());
}

}  // namespace

void writeOldSchemaFile(const std::string& path, int version, int rowsPerTable) {
  auto db = sql::Connection::open(path);
  db->exec("PRAGMA journal_mode = WAL");
  db->exec("BEGIN");
  const int layoutVersion = std::clamp(version, migration::kFirstSnapshotVersion, schema::kCurrentVersion);
  for (auto table : schema::tablesAt(layoutVersion)) {
    if (version < migration::kFirstSnapshotVersion && table->name == "training_sessions") {
      std::vector<schema::ColumnDef> kept;
      const auto& added = migration::kTrainingSessionColumnsAddedAt5;
      for (const auto& c : table->columns)
        if (std::find(added.begin(), added.end(), c.name) == added.end()) kept.push_back(c);
      schema::TableLayout version4 = *table;
      version4.columns = kept;
      db->exec(version4.createSql());
    } else {
      db->exec(table->createSql());
    }
  }
  for (auto index : schema::indexesAt(layoutVersion)) db->exec(index);
  // What the steps up to this version created by statements of their own.
  if (version >= 34) {
    db->exec("CREATE INDEX IF NOT EXISTS idx_power_best_efforts_session_id ON power_best_efforts (session_id)");
    db->exec(
        "CREATE INDEX IF NOT EXISTS idx_power_best_efforts_sport_duration_start ON power_best_efforts (sport_type, "
        "duration_seconds, session_start_at)");
  }
  if (version >= 39) {
    db->exec("CREATE INDEX IF NOT EXISTS idx_zone_definitions_revision_id ON zone_definitions (zone_revision_id)");
    db->exec("CREATE INDEX IF NOT EXISTS idx_capacity_revisions_revision_id ON capacity_revisions (zone_revision_id)");
    db->exec(
        "CREATE INDEX IF NOT EXISTS idx_training_sessions_zone_revision_id ON training_sessions (zone_revision_id)");
  }
  if (version >= 41) {
    db->exec(
        "CREATE TABLE IF NOT EXISTS sync_records (sync_id TEXT NOT NULL PRIMARY KEY, domain TEXT NOT NULL, "
        "local_key TEXT NOT NULL, deleted INTEGER NOT NULL DEFAULT 0, content_hash TEXT NOT NULL, updated_at TEXT "
        "NOT NULL)");
    db->exec("CREATE INDEX IF NOT EXISTS idx_sync_records_domain_key ON sync_records(domain, local_key)");
    db->exec(
        "CREATE TABLE IF NOT EXISTS pending_session_overrides (local_key TEXT NOT NULL PRIMARY KEY, "
        "overrides_sync_id TEXT NOT NULL, overrides_json TEXT NOT NULL)");
  }
  insertRows(*db, rowsPerTable);
  if (version >= 19 && version <= 41) {
    auto first = db->select("SELECT template_id, abstract_tag_id FROM template_tags ORDER BY rowid LIMIT 1");
    db->execute(
        "INSERT INTO template_tags (id, template_id, abstract_tag_id, created_date) VALUES (?, ?, ?, 7)",
        {std::string(kDuplicateTemplateTagId), first.front().at("template_id"), first.front().at("abstract_tag_id")});
  }
  db->exec("PRAGMA user_version = " + std::to_string(version));
  db->exec("COMMIT");
}

StoredRows readAllRows(sql::Connection& db) {
  StoredRows out;
  for (const auto& table : tableNames(db)) {
    auto& rows = out[table];
    for (const auto& r : db.select("SELECT * FROM " + quoteIdentifier(table) + " ORDER BY rowid")) {
      StoredRow row;
      for (size_t i = 0; i < r.size(); ++i) row[r.columnNames()[i]] = text(r.at(i));
      rows.push_back(std::move(row));
    }
  }
  return out;
}

Structure describeStructure(sql::Connection& db) {
  Structure out;
  for (const auto& table : tableNames(db)) {
    auto& lines = out[table];
    for (const auto& r :
         db.select("SELECT name, type, \"notnull\" AS nn, dflt_value, pk FROM pragma_table_info(?)", {table}))
      lines.insert("column " + r.requireText("name") + " " + r.requireText("type") +
                   (r.requireInt("nn") ? " NOT NULL" : " NULL") + " default=" + r.readText("dflt_value").value_or("-") +
                   " key=" + std::to_string(r.requireInt("pk")));
    for (const auto& r : db.select(
             "SELECT \"from\" AS f, \"table\" AS t, \"to\" AS c, on_update, on_delete FROM pragma_foreign_key_list(?)",
             {table}))
      lines.insert("foreign key " + r.requireText("f") + " -> " + r.requireText("t") + "(" +
                   r.readText("c").value_or("") + ") on update " + r.requireText("on_update") + " on delete " +
                   r.requireText("on_delete"));
    for (const auto& index : db.select("SELECT name, \"unique\" AS u, origin FROM pragma_index_list(?)", {table})) {
      const std::string origin = index.requireText("origin");
      std::string line = "index " + (origin == "c" ? index.requireText("name") : origin) +
                         (index.requireInt("u") ? " unique" : "") + " (";
      for (const auto& c :
           db.select("SELECT name FROM pragma_index_info(?) ORDER BY seqno", {index.requireText("name")}))
        line += c.requireText("name") + ",";
      lines.insert(line + ")");
    }
  }
  return out;
}

StoredState readStoredState(sql::Connection& db) {
  StoredState state;
  for (const auto& r : db.select("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid"))
    state.master.push_back(r.requireText("type") + " " + r.requireText("name") + " " + r.requireText("tbl_name") + " " +
                           r.readText("sql").value_or(""));
  state.userVersion = userVersion(db);
  state.rows = readAllRows(db);
  return state;
}

int userVersion(sql::Connection& db) {
  return static_cast<int>(db.select("PRAGMA user_version").front().requireInt("user_version"));
}

}  // namespace kestrun::testing
