#include "core/data/database/sqlite/read_only_connection.h"

#include <sqlite3.h>

#include "core/data/database/sqlite/sqlite_error.h"

namespace kestrun::sql {

ReadOnlyConnection::ReadOnlyConnection(const std::string& path) {
  const int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    const int code = db_ ? sqlite3_extended_errcode(db_) : rc;
    std::string message = "SqliteException(" + std::to_string(code) + "): " +
                          (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)) + " (" + path + ")";
    sqlite3_close_v2(db_);
    throw SqliteError(code, message);
  }
  sqlite3_extended_result_codes(db_, 1);
}

ReadOnlyConnection::~ReadOnlyConnection() { sqlite3_close_v2(db_); }

}  // namespace kestrun::sql
