#pragma once
// The values that cross the SQLite boundary, and the column forms of the store's conventions:
// a date-time is INTEGER whole seconds since the epoch (milliseconds / 1000, truncated) and reads back
// as local time; a boolean is INTEGER 0 or 1.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/kernel/date_time.h"

namespace kestrun::sql {

using Blob = std::vector<uint8_t>;
using Value = std::variant<std::monostate, int64_t, double, std::string, Blob>;
using Args = std::vector<Value>;

inline bool isNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

inline int64_t dateTimeToSql(const DateTime& t) { return t.millisecondsSinceEpoch() / 1000; }
inline DateTime dateTimeFromSql(int64_t seconds) { return DateTime::fromSecondsSinceEpoch(seconds, false); }

// Binding forms: every supported member type turns into a Value.
inline Value toSql(int64_t v) { return v; }
inline Value toSql(int v) { return static_cast<int64_t>(v); }
inline Value toSql(double v) { return v; }
inline Value toSql(bool v) { return static_cast<int64_t>(v ? 1 : 0); }
inline Value toSql(const std::string& v) { return v; }
inline Value toSql(const char* v) { return std::string(v); }
inline Value toSql(const DateTime& v) { return dateTimeToSql(v); }
inline Value toSql(const Blob& v) { return v; }
inline Value toSql(const Value& v) { return v; }
template <typename T>
Value toSql(const std::optional<T>& v) {
  return v ? toSql(*v) : Value{};
}

// Text of a value for messages and record text forms ("null" for NULL).
std::string describe(const Value& v);

}  // namespace kestrun::sql
