#pragma once
// The assistant's "sqlite_query" tool: its own SQL over the relational store, strictly read-only. The
// statement runs on a connection of its own, opened read-only on the database file, on a worker thread,
// with an authorizer that allows only reads, one statement per call, a time limit and a bound on the
// size of the answer. Before it runs, the column names the statement mentions are compared with the
// current schema; what that finds is only logged. Answers a result envelope and never throws.
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/data/database/sqlite/sql_value.h"
#include "core/kernel/json.h"

namespace kestrun::agent {

// The column names of the relational store, for the column check only.
class DatabaseSchema {
 public:
  using Tables = std::map<std::string, std::set<std::string>, std::less<>>;

  DatabaseSchema() = default;
  explicit DatabaseSchema(Tables tables) : tables_(std::move(tables)) {}

  // The tables of the compiled schema catalogue at the current version, so the check works wherever the
  // app is installed.
  static DatabaseSchema load();

  const Tables& tables() const { return tables_; }
  bool hasColumn(std::string_view table, std::string_view column) const;
  // "Column not found: <mention>" per unknown mention; none when the schema has no tables.
  std::vector<std::string> validateColumnReferences(const std::string& sql) const;

 private:
  Tables tables_;
};

// The statement check's own reader: tables and aliases of FROM and JOIN, then the mentions of the select
// list, the WHERE part and the ORDER BY part.
class SimpleSqlParser {
 public:
  SimpleSqlParser(std::string sql, const DatabaseSchema& schema) : sql_(std::move(sql)), schema_(schema) {}
  std::vector<std::string> validate() const;

 private:
  std::string sql_;
  const DatabaseSchema& schema_;
};

struct ReadOnlyQueryLimits {
  std::chrono::milliseconds timeout = std::chrono::seconds(20);
  std::size_t maxResultBytes = std::size_t{64} * 1024 * 1024;
  // The time the progress handler reads; steady clock when empty.
  std::function<std::chrono::steady_clock::time_point()> now;
};

// Runs one reading statement on a read-only connection to the file at `databasePath`, on a worker thread,
// and answers the rows as maps from column name to value (a byte array as a list of integers). A statement
// that could change anything throws ArgumentError "Only SELECT, WITH, and PRAGMA queries are allowed";
// SQLite's errors, the time-out and an answer above the size bound throw their own errors.
Json runReadOnlyQuery(const std::string& databasePath, const std::string& sql, const sql::Args& parameters,
                      const ReadOnlyQueryLimits& limits = {});

// Where the tool finds the database file (the registered store's file by default).
using DatabasePathSource = std::function<std::string()>;

Json sqliteQueryToolWith(const DatabasePathSource& databasePath, const Json& arguments,
                         const ReadOnlyQueryLimits& limits = {});
Json sqliteQueryTool(const Json& arguments);

// The process-wide schema is loaded by the first checking call; tests look whether it was.
bool databaseSchemaLoadedForTesting();

}  // namespace kestrun::agent
