#pragma once
// One SQLite connection. Every statement is prepared with bound parameters and cached per connection.
// Not thread-safe by itself: the pool hands a connection to one thread at a time.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/data/database/sqlite/result_row.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kestrun::sql {

using TableSet = std::set<std::string>;

class Connection {
 public:
  // Opens (and creates when allowed) the file; throws SqliteError.
  static std::unique_ptr<Connection> open(const std::string& path, bool create = true);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs fixed SQL text without parameters (pragmas, DDL); several statements may follow each other.
  void exec(std::string_view sql);
  std::vector<Row> select(std::string_view sql, const Args& args = {});
  // The same rows handed one at a time to `onRow`, in one row object refilled per step: nothing of a row
  // outlives its call unless `onRow` copies it. `onRow` must not use this connection.
  void forEachRow(std::string_view sql, const Args& args, const std::function<void(const Row&)>& onRow);
  // Runs one statement and answers the number of changed rows.
  int64_t execute(std::string_view sql, const Args& args = {});
  int64_t lastInsertRowId() const;

  // Tables whose rows changed since the last call (from SQLite's update hook; internal tables left out).
  TableSet takeWrittenTables();
  void discardWrittenTables() { written_.clear(); }

  bool inTransaction() const;
  sqlite3* handle() const { return db_; }

 private:
  explicit Connection(sqlite3* db);
  sqlite3_stmt* prepare(std::string_view sql);
  void bind(sqlite3_stmt* stmt, const Args& args, std::string_view sql);
  template <class OnRow>
  void readRows(std::string_view sql, const Args& args, OnRow&& onRow);
  [[noreturn]] void fail(int rc, std::string_view sql) const;
  static void onUpdate(void* self, int op, const char* database, const char* table, long long rowid);

  sqlite3* db_;
  std::unordered_map<std::string, sqlite3_stmt*> cache_;
  TableSet written_;
};

}  // namespace kestrun::sql
