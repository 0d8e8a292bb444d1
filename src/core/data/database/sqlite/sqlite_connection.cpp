#include "core/data/database/sqlite/sqlite_connection.h"

#include <sqlite3.h>

#include <cstring>
#include <optional>

#include "core/data/database/sqlite/sqlite_error.h"

namespace kestrun::sql {

namespace {
constexpr size_t kMaxCachedStatements = 512;

std::string errorText(int rc, sqlite3* db, std::string_view sql) {
  std::string message = "SqliteException(" + std::to_string(rc) + "): ";
  message += db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (!sql.empty()) {
    message += "\n  Causing statement: ";
    message += sql;
  }
  return message;
}
}  // namespace

std::unique_ptr<Connection> Connection::open(const std::string& path, bool create) {
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  if (create) flags |= SQLITE_OPEN_CREATE;
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    const int code = db ? sqlite3_extended_errcode(db) : rc;
    std::string message = errorText(code, db, {});
    message += " (" + path + ")";
    sqlite3_close_v2(db);
    throw SqliteError(code, message);
  }
  sqlite3_extended_result_codes(db, 1);
  return std::unique_ptr<Connection>(new Connection(db));
}

Connection::Connection(sqlite3* db) : db_(db) { sqlite3_update_hook(db_, &Connection::onUpdate, this); }

Connection::~Connection() {
  for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
  sqlite3_close_v2(db_);
}

void Connection::onUpdate(void* self, int, const char*, const char* table, long long) {
  if (std::strncmp(table, "sqlite_", 7) == 0) return;
  static_cast<Connection*>(self)->written_.insert(table);
}

TableSet Connection::takeWrittenTables() {
  TableSet out;
  out.swap(written_);
  return out;
}

void Connection::fail(int rc, std::string_view sql) const {
  const int code = sqlite3_extended_errcode(db_);
  throw SqliteError(code ? code : rc, errorText(code ? code : rc, db_, sql));
}

void Connection::exec(std::string_view sql) {
  const std::string text(sql);
  char* error = nullptr;
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    std::string message = "SqliteException(" + std::to_string(sqlite3_extended_errcode(db_)) + "): " +
                          (error ? error : sqlite3_errstr(rc)) + "\n  Causing statement: " + text;
    sqlite3_free(error);
    throw SqliteError(sqlite3_extended_errcode(db_), message);
  }
}

sqlite3_stmt* Connection::prepare(std::string_view sql) {
  auto it = cache_.find(std::string(sql));
  if (it != cache_.end()) {
    sqlite3_reset(it->second);
    sqlite3_clear_bindings(it->second);
    return it->second;
  }
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                                    &tail);
  if (rc != SQLITE_OK) fail(rc, sql);
  if (!stmt) throw SqliteError(SQLITE_MISUSE, "SqliteException(21): empty statement");
  // Statement texts are fixed or vary only with column sets and list lengths; the bound keeps odd
  // callers from growing the cache without limit.
  if (cache_.size() >= kMaxCachedStatements) {
    for (auto& [text, cached] : cache_) sqlite3_finalize(cached);
    cache_.clear();
  }
  cache_.emplace(std::string(sql), stmt);
  return stmt;
}

void Connection::bind(sqlite3_stmt* stmt, const Args& args, std::string_view sql) {
  const int expected = sqlite3_bind_parameter_count(stmt);
  if (expected != static_cast<int>(args.size()))
    throw SqliteError(SQLITE_RANGE, "SqliteException(25): statement expects " + std::to_string(expected) +
                                        " variables, got " + std::to_string(args.size()) +
                                        "\n  Causing statement: " + std::string(sql));
  for (size_t i = 0; i < args.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    const Value& v = args[i];
    int rc = SQLITE_OK;
    if (isNull(v)) {
      rc = sqlite3_bind_null(stmt, index);
    } else if (auto n = std::get_if<int64_t>(&v)) {
      rc = sqlite3_bind_int64(stmt, index, *n);
    } else if (auto d = std::get_if<double>(&v)) {
      rc = sqlite3_bind_double(stmt, index, *d);
    } else if (auto s = std::get_if<std::string>(&v)) {
      rc = sqlite3_bind_text64(stmt, index, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else if (auto b = std::get_if<Blob>(&v)) {
      rc = sqlite3_bind_blob64(stmt, index, b->data(), b->size(), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) fail(rc, sql);
  }
}

namespace {

void readValues(sqlite3_stmt* stmt, int count, std::vector<Value>& values) {
  values.clear();
  values.reserve(static_cast<size_t>(count));
  for (int c = 0; c < count; ++c) {
    switch (sqlite3_column_type(stmt, c)) {
      case SQLITE_INTEGER:
        values.emplace_back(static_cast<int64_t>(sqlite3_column_int64(stmt, c)));
        break;
      case SQLITE_FLOAT:
        values.emplace_back(sqlite3_column_double(stmt, c));
        break;
      case SQLITE_TEXT: {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        values.emplace_back(std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, c))));
        break;
      }
      case SQLITE_BLOB: {
        auto data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, c));
        values.emplace_back(Blob(data, data + sqlite3_column_bytes(stmt, c)));
        break;
      }
      default:
        values.emplace_back(std::monostate{});
    }
  }
}

}  // namespace

// Steps the statement and hands each row, in one row object refilled per step, to `onRow`.
template <class OnRow>
void Connection::readRows(std::string_view sql, const Args& args, OnRow&& onRow) {
  sqlite3_stmt* stmt = prepare(sql);
  struct Reset {
    sqlite3_stmt* s;
    ~Reset() { sqlite3_reset(s); }
  } reset{stmt};
  bind(stmt, args, sql);
  // The columns are read after the first step: a statement prepared against a schema that another
  // connection has changed since is prepared again inside that step, and "SELECT *" may then name other
  // columns in another order.
  int count = 0;
  std::optional<Row> row;
  for (;;) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) fail(rc, sql);
    if (!row) {
      count = sqlite3_column_count(stmt);
      auto names = std::make_shared<std::vector<std::string>>();
      names->reserve(static_cast<size_t>(count));
      for (int c = 0; c < count; ++c) names->emplace_back(sqlite3_column_name(stmt, c));
      row.emplace(std::move(names), std::vector<Value>{});
    }
    readValues(stmt, count, row->values_);
    onRow(*row);
  }
}

std::vector<Row> Connection::select(std::string_view sql, const Args& args) {
  std::vector<Row> rows;
  readRows(sql, args, [&](Row& row) { rows.emplace_back(row.names_, std::move(row.values_)); });
  return rows;
}

void Connection::forEachRow(std::string_view sql, const Args& args, const std::function<void(const Row&)>& onRow) {
  readRows(sql, args, [&](const Row& row) { onRow(row); });
}

int64_t Connection::execute(std::string_view sql, const Args& args) {
  sqlite3_stmt* stmt = prepare(sql);
  struct Reset {
    sqlite3_stmt* s;
    ~Reset() { sqlite3_reset(s); }
  } reset{stmt};
  bind(stmt, args, sql);
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) fail(rc, sql);
  return sqlite3_changes64(db_);
}

int64_t Connection::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

bool Connection::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

}  // namespace kestrun::sql
