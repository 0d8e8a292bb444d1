#include "core/data/duckdb/duckdb_connection.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/data/duckdb/duckdb_connection_p.h"
#include "core/kernel/errors.h"

namespace kestrun {
namespace duckdb_detail {

struct ColumnView {
  duckdb_type type = DUCKDB_TYPE_INVALID;
  duckdb_type decimalInternal = DUCKDB_TYPE_INVALID;
  uint8_t decimalScale = 0;
  const void* data = nullptr;
  const uint64_t* validity = nullptr;
};

struct ChunkView {
  std::vector<ColumnView> columns;
};

}  // namespace duckdb_detail

using duckdb_detail::ChunkView;
using duckdb_detail::ColumnView;
using duckdb_detail::ConnectionState;

namespace {

constexpr int64_t kMicrosPerDay = 86'400'000'000LL;

template <class T>
T at(const ColumnView& c, size_t row) {
  return static_cast<const T*>(c.data)[row];
}

double hugeintToDouble(duckdb_hugeint h) { return static_cast<double>(h.upper) * 18446744073709551616.0 + h.lower; }

DuckDbValue cell(const ColumnView& c, size_t row) {
  if (c.validity && !duckdb_validity_row_is_valid(const_cast<uint64_t*>(c.validity), row)) return std::monostate{};
  switch (c.type) {
    case DUCKDB_TYPE_BOOLEAN: return at<bool>(c, row);
    case DUCKDB_TYPE_TINYINT: return static_cast<int64_t>(at<int8_t>(c, row));
    case DUCKDB_TYPE_SMALLINT: return static_cast<int64_t>(at<int16_t>(c, row));
    case DUCKDB_TYPE_INTEGER: return static_cast<int64_t>(at<int32_t>(c, row));
    case DUCKDB_TYPE_BIGINT: return at<int64_t>(c, row);
    case DUCKDB_TYPE_UTINYINT: return static_cast<int64_t>(at<uint8_t>(c, row));
    case DUCKDB_TYPE_USMALLINT: return static_cast<int64_t>(at<uint16_t>(c, row));
    case DUCKDB_TYPE_UINTEGER: return static_cast<int64_t>(at<uint32_t>(c, row));
    case DUCKDB_TYPE_UBIGINT: return static_cast<int64_t>(at<uint64_t>(c, row));
    case DUCKDB_TYPE_HUGEINT: {
      const auto h = at<duckdb_hugeint>(c, row);
      if ((h.upper == 0 && h.lower <= uint64_t(std::numeric_limits<int64_t>::max())) ||
          (h.upper == -1 && h.lower >= uint64_t(std::numeric_limits<int64_t>::max()) + 1))
        return static_cast<int64_t>(h.lower);
      return hugeintToDouble(h);
    }
    case DUCKDB_TYPE_FLOAT: return static_cast<double>(at<float>(c, row));
    case DUCKDB_TYPE_DOUBLE: return at<double>(c, row);
    case DUCKDB_TYPE_DECIMAL: {
      double raw = 0;
      switch (c.decimalInternal) {
        case DUCKDB_TYPE_SMALLINT: raw = at<int16_t>(c, row); break;
        case DUCKDB_TYPE_INTEGER: raw = at<int32_t>(c, row); break;
        case DUCKDB_TYPE_BIGINT: raw = static_cast<double>(at<int64_t>(c, row)); break;
        default: raw = hugeintToDouble(at<duckdb_hugeint>(c, row)); break;
      }
      return raw / std::pow(10.0, c.decimalScale);
    }
    case DUCKDB_TYPE_VARCHAR: {
      auto s = at<duckdb_string_t>(c, row);
      return std::string(duckdb_string_t_data(&s), duckdb_string_t_length(s));
    }
    case DUCKDB_TYPE_TIMESTAMP:
    case DUCKDB_TYPE_TIMESTAMP_TZ: return DuckDbTimestamp{at<int64_t>(c, row)};
    case DUCKDB_TYPE_TIMESTAMP_S: return DuckDbTimestamp{at<int64_t>(c, row) * 1'000'000};
    case DUCKDB_TYPE_TIMESTAMP_MS: return DuckDbTimestamp{at<int64_t>(c, row) * 1'000};
    case DUCKDB_TYPE_TIMESTAMP_NS: return DuckDbTimestamp{at<int64_t>(c, row) / 1'000};
    case DUCKDB_TYPE_DATE: return DuckDbTimestamp{int64_t(at<int32_t>(c, row)) * kMicrosPerDay};
    default: throw DuckDbError("Unsupported DuckDB column type " + std::to_string(static_cast<int>(c.type)));
  }
}

ChunkView viewOf(duckdb_data_chunk chunk) {
  ChunkView view;
  const idx_t n = duckdb_data_chunk_get_column_count(chunk);
  view.columns.resize(n);
  for (idx_t i = 0; i < n; ++i) {
    duckdb_vector v = duckdb_data_chunk_get_vector(chunk, i);
    duckdb_logical_type t = duckdb_vector_get_column_type(v);
    auto& c = view.columns[i];
    c.type = duckdb_get_type_id(t);
    if (c.type == DUCKDB_TYPE_DECIMAL) {
      c.decimalInternal = duckdb_decimal_internal_type(t);
      c.decimalScale = duckdb_decimal_scale(t);
    }
    duckdb_destroy_logical_type(&t);
    c.data = duckdb_vector_get_data(v);
    c.validity = duckdb_vector_get_validity(v);
  }
  return view;
}

// Owns a prepared statement and its result.
struct Statement {
  duckdb_prepared_statement prepared = nullptr;
  duckdb_result result{};
  bool hasResult = false;
  ~Statement() {
    if (hasResult) duckdb_destroy_result(&result);
    if (prepared) duckdb_destroy_prepare(&prepared);
  }
};

void bind(duckdb_prepared_statement p, idx_t index, const DuckDbValue& v) {
  duckdb_state st = DuckDBSuccess;
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>)
          st = duckdb_bind_null(p, index);
        else if constexpr (std::is_same_v<T, bool>)
          st = duckdb_bind_boolean(p, index, x);
        else if constexpr (std::is_same_v<T, int64_t>)
          st = duckdb_bind_int64(p, index, x);
        else if constexpr (std::is_same_v<T, double>)
          st = duckdb_bind_double(p, index, x);
        else if constexpr (std::is_same_v<T, std::string>)
          st = duckdb_bind_varchar_length(p, index, x.data(), x.size());
        else
          st = duckdb_bind_timestamp(p, index, duckdb_timestamp{x.micros});
      },
      v);
  if (st != DuckDBSuccess) throw DuckDbError("Could not bind parameter " + std::to_string(index));
}

void run(ConnectionState& s, Statement& stmt, std::string_view sql, const std::vector<DuckDbValue>& params) {
  const std::string text(sql);
  if (duckdb_prepare(s.connection, text.c_str(), &stmt.prepared) != DuckDBSuccess) {
    const char* e = duckdb_prepare_error(stmt.prepared);
    throw DuckDbError(e ? e : "Could not prepare statement");
  }
  for (size_t i = 0; i < params.size(); ++i) bind(stmt.prepared, i + 1, params[i]);
  stmt.hasResult = true;
  if (duckdb_execute_prepared(stmt.prepared, &stmt.result) != DuckDBSuccess) {
    const char* e = duckdb_result_error(&stmt.result);
    throw DuckDbError(e ? e : "Statement failed");
  }
}

ConnectionState& live(const std::shared_ptr<ConnectionState>& state) {
  if (!state || !state->connection) throw StateError("Database not initialized");
  return *state;
}

duckdb_type toDuckType(DuckDbColumnType t) {
  switch (t) {
    case DuckDbColumnType::boolean: return DUCKDB_TYPE_BOOLEAN;
    case DuckDbColumnType::utinyint: return DUCKDB_TYPE_UTINYINT;
    case DuckDbColumnType::usmallint: return DUCKDB_TYPE_USMALLINT;
    case DuckDbColumnType::integer: return DUCKDB_TYPE_INTEGER;
    case DuckDbColumnType::bigint: return DUCKDB_TYPE_BIGINT;
    case DuckDbColumnType::real: return DUCKDB_TYPE_FLOAT;
    case DuckDbColumnType::double_: return DUCKDB_TYPE_DOUBLE;
    case DuckDbColumnType::varchar: return DUCKDB_TYPE_VARCHAR;
    case DuckDbColumnType::timestamp: return DUCKDB_TYPE_TIMESTAMP;
  }
  return DUCKDB_TYPE_INVALID;
}

const char* typeName(DuckDbColumnType t) {
  switch (t) {
    case DuckDbColumnType::boolean: return "BOOLEAN";
    case DuckDbColumnType::utinyint: return "UTINYINT";
    case DuckDbColumnType::usmallint: return "USMALLINT";
    case DuckDbColumnType::integer: return "INTEGER";
    case DuckDbColumnType::bigint: return "BIGINT";
    case DuckDbColumnType::real: return "REAL";
    case DuckDbColumnType::double_: return "DOUBLE";
    case DuckDbColumnType::varchar: return "VARCHAR";
    case DuckDbColumnType::timestamp: return "TIMESTAMP";
  }
  return "?";
}

std::string numberText(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

}  // namespace

// ---- DuckDbTimestamp ----

DuckDbTimestamp DuckDbTimestamp::utcForm(const DateTime& time) { return {time.microsecondsSinceEpoch()}; }

DuckDbTimestamp DuckDbTimestamp::ownForm(const DateTime& time) {
  if (time.isUtc()) return {time.microsecondsSinceEpoch()};
  return {time.microsecondsSinceEpoch() + int64_t(time.timeZoneOffsetSeconds()) * 1'000'000};
}

DateTime DuckDbTimestamp::asWallClock() const {
  const DateTime f = asUtcInstant();
  return DateTime::local(f.year(), f.month(), f.day(), f.hour(), f.minute(), f.second(), f.millisecond(),
                         f.microsecond());
}

std::string describeDuckDbValue(const DuckDbValue& value) {
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>)
          return "null";
        else if constexpr (std::is_same_v<T, bool>)
          return x ? "true" : "false";
        else if constexpr (std::is_same_v<T, int64_t>)
          return std::to_string(x);
        else if constexpr (std::is_same_v<T, double>)
          return numberText(x);
        else if constexpr (std::is_same_v<T, std::string>)
          return x;
        else
          return x.asUtcInstant().toString();
      },
      value);
}

// ---- DuckDbRow ----

size_t DuckDbRow::size() const { return chunk_.columns.size(); }

bool DuckDbRow::isNull(size_t column) const {
  const auto& c = chunk_.columns.at(column);
  return c.validity && !duckdb_validity_row_is_valid(const_cast<uint64_t*>(c.validity), row_);
}

DuckDbValue DuckDbRow::value(size_t column) const { return cell(chunk_.columns.at(column), row_); }

namespace {

bool isNullCell(const ColumnView& c, size_t row) {
  return c.validity && !duckdb_validity_row_is_valid(const_cast<uint64_t*>(c.validity), row);
}

// The common numeric column types read without building a DuckDbValue; nullopt for the others.
std::optional<double> fastNumber(const ColumnView& c, size_t row) {
  switch (c.type) {
    case DUCKDB_TYPE_FLOAT: return at<float>(c, row);
    case DUCKDB_TYPE_DOUBLE: return at<double>(c, row);
    case DUCKDB_TYPE_UTINYINT: return at<uint8_t>(c, row);
    case DUCKDB_TYPE_USMALLINT: return at<uint16_t>(c, row);
    case DUCKDB_TYPE_INTEGER: return at<int32_t>(c, row);
    case DUCKDB_TYPE_BIGINT: return static_cast<double>(at<int64_t>(c, row));
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<int64_t> DuckDbRow::integer(size_t column) const {
  const auto& c = chunk_.columns.at(column);
  if (isNullCell(c, row_)) return std::nullopt;
  switch (c.type) {
    case DUCKDB_TYPE_UTINYINT: return at<uint8_t>(c, row_);
    case DUCKDB_TYPE_USMALLINT: return at<uint16_t>(c, row_);
    case DUCKDB_TYPE_INTEGER: return at<int32_t>(c, row_);
    case DUCKDB_TYPE_BIGINT: return at<int64_t>(c, row_);
    default: break;
  }
  const DuckDbValue v = value(column);
  if (const auto* i = std::get_if<int64_t>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) {
    if (!std::isfinite(*d)) throw FormatError("Not a finite number: " + numberText(*d));
    return static_cast<int64_t>(std::trunc(*d));
  }
  if (const auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  throw FormatError("Not a number: " + describeDuckDbValue(v));
}

std::optional<double> DuckDbRow::real(size_t column) const {
  const auto& c = chunk_.columns.at(column);
  if (isNullCell(c, row_)) return std::nullopt;
  if (auto fast = fastNumber(c, row_)) return fast;
  const DuckDbValue v = value(column);
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
  throw FormatError("Not a number: " + describeDuckDbValue(v));
}

std::optional<std::string_view> DuckDbRow::textView(size_t column) const {
  const auto& c = chunk_.columns.at(column);
  if (isNullCell(c, row_)) return std::nullopt;
  if (c.type != DUCKDB_TYPE_VARCHAR) throw FormatError("Not a text column");
  const auto* s = static_cast<const duckdb_string_t*>(c.data) + row_;
  const uint32_t length = s->value.inlined.length;
  return std::string_view(length <= 12 ? s->value.inlined.inlined : s->value.pointer.ptr, length);
}

std::optional<DuckDbTimestamp> DuckDbRow::timestamp(size_t column) const {
  const DuckDbValue v = value(column);
  if (const auto* t = std::get_if<DuckDbTimestamp>(&v)) return *t;
  if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
  throw FormatError("Not a timestamp: " + describeDuckDbValue(v));
}

std::optional<std::string> DuckDbRow::text(size_t column) const {
  const DuckDbValue v = value(column);
  if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return describeDuckDbValue(v);
}

// ---- DuckDbConnection ----

void DuckDbConnection::execute(std::string_view sql) const {
  auto& s = live(state_);
  std::lock_guard lock(s.mutex);
  if (!s.connection) throw StateError("Database not initialized");
  duckdb_result result;
  const std::string text(sql);
  const bool ok = duckdb_query(s.connection, text.c_str(), &result) == DuckDBSuccess;
  std::string error;
  if (!ok) {
    const char* e = duckdb_result_error(&result);
    error = e ? e : "Statement failed";
  }
  duckdb_destroy_result(&result);
  if (!ok) throw DuckDbError(error);
}

void DuckDbConnection::execute(std::string_view sql, const std::vector<DuckDbValue>& params) const {
  auto& s = live(state_);
  std::lock_guard lock(s.mutex);
  if (!s.connection) throw StateError("Database not initialized");
  Statement stmt;
  run(s, stmt, sql, params);
}

void DuckDbConnection::forEachRow(std::string_view sql, const std::vector<DuckDbValue>& params,
                                  const std::function<void(const DuckDbRow&)>& onRow,
                                  DuckDbReadTimings* timings) const {
  using Clock = std::chrono::steady_clock;
  auto nanos = [](Clock::time_point from) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - from).count();
  };
  auto& s = live(state_);
  std::lock_guard lock(s.mutex);
  if (!s.connection) throw StateError("Database not initialized");
  Statement stmt;
  auto t = Clock::now();
  run(s, stmt, sql, params);
  if (timings) timings->queryNanos += nanos(t);
  for (;;) {
    t = Clock::now();
    duckdb_data_chunk chunk = duckdb_fetch_chunk(stmt.result);
    if (timings) timings->fetchNanos += nanos(t);
    if (!chunk) break;
    struct ChunkGuard {
      duckdb_data_chunk c;
      ~ChunkGuard() { duckdb_destroy_data_chunk(&c); }
    } guard{chunk};
    const idx_t n = duckdb_data_chunk_get_size(chunk);
    if (n == 0) break;
    t = Clock::now();
    const ChunkView view = viewOf(chunk);
    for (idx_t r = 0; r < n; ++r) onRow(DuckDbRow(view, r));
    if (timings) {
      timings->processNanos += nanos(t);
      timings->rows += n;
    }
  }
}

DuckDbResult DuckDbConnection::query(std::string_view sql, const std::vector<DuckDbValue>& params) const {
  DuckDbResult out;
  auto& s = live(state_);
  std::lock_guard lock(s.mutex);
  forEachRow(sql, params, [&](const DuckDbRow& row) {
    std::vector<DuckDbValue> values;
    values.reserve(row.size());
    for (size_t c = 0; c < row.size(); ++c) values.push_back(row.value(c));
    out.rows.push_back(std::move(values));
  });
  return out;
}

bool DuckDbConnection::isValid() const { return state_ && state_->connection; }

void DuckDbConnection::exclusively(const std::function<void()>& f) const {
  auto& s = live(state_);
  std::lock_guard lock(s.mutex);
  f();
}

// ---- DuckDbAppender ----

struct DuckDbAppender::Impl {
  std::shared_ptr<ConnectionState> state;
  std::unique_lock<std::recursive_mutex> lock;
  duckdb_appender appender = nullptr;
  std::vector<DuckDbColumnType> types;
  std::vector<duckdb_logical_type> logicalTypes;
  std::vector<duckdb_data_chunk> chunks;  // filled, waiting for close()
  duckdb_data_chunk current = nullptr;
  std::vector<void*> data;
  std::vector<duckdb_vector> vectors;
  std::vector<uint64_t*> validity;  // per column, once a null made it writable in the current chunk
  idx_t row = 0;
  size_t column = 0;
  bool closed = false;

  ~Impl() {
    for (auto& c : chunks) duckdb_destroy_data_chunk(&c);
    if (current) duckdb_destroy_data_chunk(&current);
    for (auto& t : logicalTypes) duckdb_destroy_logical_type(&t);
    // Destroying an appender flushes what it holds; nothing was handed to it unless close() ran.
    if (appender) duckdb_appender_destroy(&appender);
  }

  void startChunk() {
    current = duckdb_create_data_chunk(logicalTypes.data(), logicalTypes.size());
    data.resize(types.size());
    vectors.resize(types.size());
    validity.assign(types.size(), nullptr);
    for (size_t i = 0; i < types.size(); ++i) {
      vectors[i] = duckdb_data_chunk_get_vector(current, i);
      data[i] = duckdb_vector_get_data(vectors[i]);
    }
    row = 0;
  }

  size_t nextColumn() {
    if (column >= types.size()) throw ArgumentError("Appender row has more values than columns");
    if (!current) startChunk();
    return column++;
  }

  void putInteger(size_t col, int64_t v) {
    auto check = [&](int64_t lo, int64_t hi) {
      if (v < lo || v > hi)
        throw RangeError("Value " + std::to_string(v) + " does not fit " + typeName(types[col]));
    };
    switch (types[col]) {
      case DuckDbColumnType::boolean: static_cast<bool*>(data[col])[row] = v != 0; break;
      case DuckDbColumnType::utinyint: check(0, 255); static_cast<uint8_t*>(data[col])[row] = uint8_t(v); break;
      case DuckDbColumnType::usmallint:
        check(0, 65535);
        static_cast<uint16_t*>(data[col])[row] = uint16_t(v);
        break;
      case DuckDbColumnType::integer:
        check(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        static_cast<int32_t*>(data[col])[row] = int32_t(v);
        break;
      case DuckDbColumnType::bigint: static_cast<int64_t*>(data[col])[row] = v; break;
      case DuckDbColumnType::real: static_cast<float*>(data[col])[row] = float(v); break;
      case DuckDbColumnType::double_: static_cast<double*>(data[col])[row] = double(v); break;
      case DuckDbColumnType::varchar: putText(col, std::to_string(v)); break;
      case DuckDbColumnType::timestamp: static_cast<int64_t*>(data[col])[row] = v; break;
    }
  }

  void putReal(size_t col, double v) {
    if (!std::isfinite(v)) throw RangeError("Value " + numberText(v) + " is not a finite number");
    switch (types[col]) {
      case DuckDbColumnType::real: static_cast<float*>(data[col])[row] = float(v); break;
      case DuckDbColumnType::double_: static_cast<double*>(data[col])[row] = v; break;
      case DuckDbColumnType::varchar: putText(col, numberText(v)); break;
      default: {
        // Integer columns take the nearest integer, as a cast would.
        const double r = std::nearbyint(v);
        if (r < -9.2e18 || r > 9.2e18) throw RangeError("Value " + numberText(v) + " does not fit " + typeName(types[col]));
        putInteger(col, static_cast<int64_t>(r));
      }
    }
  }

  void putText(size_t col, std::string_view v) {
    if (types[col] != DuckDbColumnType::varchar)
      throw ArgumentError(std::string("A text cannot go into a ") + typeName(types[col]) + " column");
    duckdb_vector_assign_string_element_len(vectors[col], row, v.data(), v.size());
  }

  void putNull(size_t col) {
    // The column's validity mask is made writable once per chunk; a null clears the row's bit.
    uint64_t*& mask = validity[col];
    if (!mask) {
      duckdb_vector_ensure_validity_writable(vectors[col]);
      mask = duckdb_vector_get_validity(vectors[col]);
    }
    mask[row / 64] &= ~(uint64_t{1} << (row % 64));
  }

  // Moves the current chunk to the waiting list when it is full, or, with `force`, whenever it holds a row.
  void finishChunkIfFull(bool force) {
    if (!current) return;
    if (row == 0) {
      if (force) duckdb_destroy_data_chunk(&current), current = nullptr;
      return;
    }
    if (row < duckdb_vector_size() && !force) return;
    duckdb_data_chunk_set_size(current, row);
    chunks.push_back(current);
    current = nullptr;
    row = 0;
  }

  [[noreturn]] void fail(const char* fallback) {
    const char* e = duckdb_appender_error(appender);
    throw DuckDbError(e ? e : fallback);
  }
};

DuckDbAppender::DuckDbAppender(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DuckDbAppender::DuckDbAppender(DuckDbAppender&&) noexcept = default;
DuckDbAppender::~DuckDbAppender() = default;

DuckDbAppender& DuckDbAppender::appendNull() {
  impl_->putNull(impl_->nextColumn());
  return *this;
}
DuckDbAppender& DuckDbAppender::append(int64_t value) {
  impl_->putInteger(impl_->nextColumn(), value);
  return *this;
}
DuckDbAppender& DuckDbAppender::append(double value) {
  impl_->putReal(impl_->nextColumn(), value);
  return *this;
}
DuckDbAppender& DuckDbAppender::append(const DuckDbTimestamp& value) {
  const size_t col = impl_->nextColumn();
  if (impl_->types[col] != DuckDbColumnType::timestamp) throw ArgumentError("A timestamp needs a TIMESTAMP column");
  impl_->putInteger(col, value.micros);
  return *this;
}
DuckDbAppender& DuckDbAppender::append(std::string_view value) {
  impl_->putText(impl_->nextColumn(), value);
  return *this;
}

void DuckDbAppender::endRow() {
  if (impl_->column != impl_->types.size()) throw ArgumentError("Appender row has fewer values than columns");
  impl_->column = 0;
  ++impl_->row;
  ++rows_;
  impl_->finishChunkIfFull(false);
}

void DuckDbAppender::close() {
  auto& im = *impl_;
  if (im.closed) return;
  im.closed = true;
  if (im.column != 0) throw ArgumentError("Appender closed in the middle of a row");
  im.finishChunkIfFull(true);
  if (!im.state->connection) throw StateError("Database not initialized");
  for (auto& c : im.chunks) {
    if (duckdb_append_data_chunk(im.appender, c) != DuckDBSuccess) im.fail("Append failed");
  }
  for (auto& c : im.chunks) duckdb_destroy_data_chunk(&c);
  im.chunks.clear();
  if (duckdb_appender_close(im.appender) != DuckDBSuccess) im.fail("Appender flush failed");
}

DuckDbAppender DuckDbConnection::appender(std::string_view table, std::vector<DuckDbColumnType> types,
                                          const std::vector<std::string>& columnNames) const {
  auto& s = live(state_);
  auto impl = std::make_unique<DuckDbAppender::Impl>();
  impl->state = state_;
  impl->lock = std::unique_lock(s.mutex);
  impl->types = std::move(types);
  for (auto t : impl->types) impl->logicalTypes.push_back(duckdb_create_logical_type(toDuckType(t)));
  const std::string name(table);
  if (duckdb_appender_create(s.connection, nullptr, name.c_str(), &impl->appender) != DuckDBSuccess)
    impl->fail("Could not create appender");
  for (const auto& column : columnNames)
    if (duckdb_appender_add_column(impl->appender, column.c_str()) != DuckDBSuccess)
      impl->fail("Unknown appender column");
  return DuckDbAppender(std::move(impl));
}

DuckDbAppender DuckDbConnection::queryAppender(std::string_view sql, std::vector<DuckDbColumnType> types,
                                               std::vector<std::string> columnNames) const {
  auto& s = live(state_);
  auto impl = std::make_unique<DuckDbAppender::Impl>();
  impl->state = state_;
  impl->lock = std::unique_lock(s.mutex);
  impl->types = std::move(types);
  for (auto t : impl->types) impl->logicalTypes.push_back(duckdb_create_logical_type(toDuckType(t)));
  std::vector<const char*> names;
  for (const auto& n : columnNames) names.push_back(n.c_str());
  const std::string text(sql);
  if (duckdb_appender_create_query(s.connection, text.c_str(), impl->logicalTypes.size(), impl->logicalTypes.data(),
                                   "appended_data", names.empty() ? nullptr : names.data(),
                                   &impl->appender) != DuckDBSuccess)
    impl->fail("Could not create appender");
  return DuckDbAppender(std::move(impl));
}

}  // namespace kestrun
