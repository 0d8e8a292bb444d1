#pragma once
// Database files as older versions of the app left them, and views of a file that upgrades are checked
// against (rows, structure as sets, the whole stored state).
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/data/database/sqlite/sqlite_connection.h"

namespace kestrun::testing {

// The id of the duplicate template_tags row written into files of versions 19 to 41.
inline constexpr const char* kDuplicateTemplateTagId = "template_tags:duplicate";

// Writes a file at `version` (4 to 45): the tables of that version's snapshot (version 4: those of 5
// without the columns step 4 to 5 adds; 45: those of 44), the objects the steps up to that version
// create by statements of their own, `rowsPerTable` rows in every table (foreign keys pointing at
// existing rows) plus one duplicate template_tags pair where that table has no unique pair yet, and
// user_version. The file is left in WAL mode, as the app leaves it.
void writeOldSchemaFile(const std::string& path, int version, int rowsPerTable = 3);

using StoredRow = std::map<std::string, std::string>;              // column -> value text ("NULL" for NULL)
using StoredRows = std::map<std::string, std::vector<StoredRow>>;  // table -> rows in rowid order
// Every row of every table except SQLite's own.
StoredRows readAllRows(sql::Connection& db);

// Per table (and per index) a set of lines: columns (name, type, not-null, default, key position),
// foreign keys and indexes; no column order and no SQL text.
using Structure = std::map<std::string, std::set<std::string>>;
Structure describeStructure(sql::Connection& db);

// sqlite_master as text lines, user_version and every row: what "unchanged" means for a refused file.
struct StoredState {
  std::vector<std::string> master;
  int userVersion = 0;
  StoredRows rows;
  bool operator==(const StoredState&) const = default;
};
StoredState readStoredState(sql::Connection& db);

int userVersion(sql::Connection& db);

}  // namespace kestrun::testing
