#pragma once
// A thin typed layer over DuckDB's C API: statements with bound parameters, results read row by row or all at
// once, and appenders that feed typed columns in chunks. Values never travel inside SQL text.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/kernel/date_time.h"

namespace kestrun {

// A statement the store refused; the message is DuckDB's.
struct DuckDbError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A TIMESTAMP value: a date and time without zone, to the microsecond.
struct DuckDbTimestamp {
  int64_t micros = 0;  // the wall-clock fields counted as if they were UTC

  // The UTC form: the instant written as its UTC wall time.
  static DuckDbTimestamp utcForm(const DateTime& time);
  // The own form: a UTC time as its UTC wall time, a local time as its local wall time.
  static DuckDbTimestamp ownForm(const DateTime& time);

  // Readers take stored values as UTC instants …
  DateTime asUtcInstant() const { return DateTime::fromMicrosecondsSinceEpoch(micros, true); }
  // … or, where wall times are stored, as local date-times with the stored calendar fields.
  DateTime asWallClock() const;

  bool operator==(const DuckDbTimestamp&) const = default;
  auto operator<=>(const DuckDbTimestamp&) const = default;
};

// A parameter or a cell. Integers of every width arrive as int64_t, REAL and DOUBLE as double.
using DuckDbValue = std::variant<std::monostate, bool, int64_t, double, std::string, DuckDbTimestamp>;

std::string describeDuckDbValue(const DuckDbValue& value);

// Column types the appenders write.
enum class DuckDbColumnType { boolean, utinyint, usmallint, integer, bigint, real, double_, varchar, timestamp };

namespace duckdb_detail {
struct ConnectionState;
struct ChunkView;
}  // namespace duckdb_detail

// One row of a result while it is being read; valid only inside the callback that received it.
class DuckDbRow {
 public:
  size_t size() const;
  bool isNull(size_t column) const;
  DuckDbValue value(size_t column) const;
  // Numbers truncated toward zero; null when the cell is NULL. A text fails with a FormatError.
  std::optional<int64_t> integer(size_t column) const;
  std::optional<double> real(size_t column) const;
  std::optional<DuckDbTimestamp> timestamp(size_t column) const;
  std::optional<std::string> text(size_t column) const;

 private:
  friend class DuckDbConnection;
  DuckDbRow(const duckdb_detail::ChunkView& chunk, size_t row) : chunk_(chunk), row_(row) {}
  const duckdb_detail::ChunkView& chunk_;
  size_t row_;
};

struct DuckDbResult {
  std::vector<std::vector<DuckDbValue>> rows;
};

class DuckDbAppender;

// Where the time of a read went: running the statement, fetching its chunks, handling its rows.
struct DuckDbReadTimings {
  int64_t queryNanos = 0;
  int64_t fetchNanos = 0;
  int64_t processNanos = 0;
  size_t rows = 0;
};

// A handle on the service's connection. Copies share it; operations of all handles run one at a time, and
// a handle whose connection was closed fails with a StateError "Database not initialized".
class DuckDbConnection {
 public:
  DuckDbConnection() = default;
  explicit DuckDbConnection(std::shared_ptr<duckdb_detail::ConnectionState> state) : state_(std::move(state)) {}

  // One or more statements separated by semicolons; no rows.
  void execute(std::string_view sql) const;
  // One statement with bound parameters ($1, $2, … or ?); no rows.
  void execute(std::string_view sql, const std::vector<DuckDbValue>& params) const;
  // One statement; every row fetched.
  DuckDbResult query(std::string_view sql, const std::vector<DuckDbValue>& params = {}) const;
  // One statement; each row handed to `onRow` in order, chunk by chunk (nothing is held beyond a chunk).
  void forEachRow(std::string_view sql, const std::vector<DuckDbValue>& params,
                  const std::function<void(const DuckDbRow&)>& onRow, DuckDbReadTimings* timings = nullptr) const;

  // Rows appended to `table` as typed columns: the named columns in that order (others take their default),
  // or every column in table order when none are named.
  DuckDbAppender appender(std::string_view table, std::vector<DuckDbColumnType> types,
                          const std::vector<std::string>& columnNames = {}) const;
  // Rows handed as the table "appended_data" (columns named by `columnNames`) to one statement, run when the
  // appender is closed, e.g. an INSERT … SELECT … FROM appended_data ON CONFLICT … upsert.
  DuckDbAppender queryAppender(std::string_view sql, std::vector<DuckDbColumnType> types,
                               std::vector<std::string> columnNames) const;

  bool isValid() const;
  // Runs `f` with every operation of other threads held back (a transaction).
  void exclusively(const std::function<void()>& f) const;

 private:
  std::shared_ptr<duckdb_detail::ConnectionState> state_;
};

// Collects typed rows and hands them to DuckDB when closed. Leaving without close() writes nothing.
class DuckDbAppender {
 public:
  DuckDbAppender(DuckDbAppender&&) noexcept;
  DuckDbAppender& operator=(DuckDbAppender&&) = delete;
  ~DuckDbAppender();

  DuckDbAppender& appendNull();
  DuckDbAppender& append(int64_t value);
  DuckDbAppender& append(int value) { return append(static_cast<int64_t>(value)); }
  DuckDbAppender& append(double value);
  DuckDbAppender& append(const DuckDbTimestamp& value);
  DuckDbAppender& append(std::string_view value);
  template <class T>
  DuckDbAppender& append(const std::optional<T>& value) {
    return value ? append(*value) : appendNull();
  }
  void endRow();
  size_t rowCount() const { return rows_; }
  // Writes every row (runs the statement of a query appender); throws DuckDbError on failure.
  void close();

 private:
  friend class DuckDbConnection;
  struct Impl;
  explicit DuckDbAppender(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  size_t rows_ = 0;
};

}  // namespace kestrun
