#pragma once
// A connection that can never write: the existing file opened with SQLite's read-only flag. Kept apart from
// Connection, whose header most of the store includes; the caller sets its guards on the handle.
#include <string>

struct sqlite3;

namespace kestrun::sql {

class ReadOnlyConnection {
 public:
  // Throws SqliteError when the file is missing or cannot be read.
  explicit ReadOnlyConnection(const std::string& path);
  ~ReadOnlyConnection();
  ReadOnlyConnection(const ReadOnlyConnection&) = delete;
  ReadOnlyConnection& operator=(const ReadOnlyConnection&) = delete;

  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace kestrun::sql
