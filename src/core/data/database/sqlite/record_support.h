#pragma once
// Helpers for the generated row records: JSON values, text forms and hashing.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "core/data/database/sqlite/field.h"
#include "core/data/database/sqlite/result_row.h"
#include "core/data/database/sqlite/sqlite_error.h"
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun::sql::records {

// Enumerations are stored by position; everything else as sql::toSql does.
template <typename T>
Value bindValue(const T& v) {
  if constexpr (std::is_enum_v<T>)
    return static_cast<int64_t>(v);
  else
    return toSql(v);
}
template <typename T>
Value bindValue(const std::optional<T>& v) {
  return v ? bindValue(*v) : Value{};
}
template <typename T, typename F>
auto mapOptional(const std::optional<T>& v, F f) -> std::optional<decltype(f(*v))> {
  if (!v) return std::nullopt;
  return f(*v);
}

// An enumeration's JSON value is its position; its text is "Type.name".
template <typename E>
  requires std::is_enum_v<E>
Json jsonValue(E v) {
  return static_cast<int64_t>(v);
}
template <typename E>
  requires std::is_enum_v<E>
std::string textValue(E v) {
  return std::string(enumTypeName(v)) + "." + std::string(toName(v));
}

inline Json jsonValue(const std::string& v) { return v; }
inline Json jsonValue(int64_t v) { return v; }
inline Json jsonValue(double v) { return v; }
inline Json jsonValue(bool v) { return v; }
inline Json jsonValue(const DateTime& v) { return v.millisecondsSinceEpoch(); }
inline Json jsonValue(const Blob& v) { return Json::binary(std::vector<uint8_t>(v)); }
template <typename T>
Json jsonValue(const std::optional<T>& v) {
  return v ? jsonValue(*v) : Json(nullptr);
}

// Text of a member as a record's text form shows it: numbers as numbers (reals keep ".0"),
// date-times as "2024-03-15 10:00:00.000", null as "null".
inline std::string textValue(const std::string& v) { return v; }
inline std::string textValue(int64_t v) { return std::to_string(v); }
inline std::string textValue(double v) { return describe(Value(v)); }
inline std::string textValue(bool v) { return v ? "true" : "false"; }
inline std::string textValue(const DateTime& v) { return v.toString(); }
inline std::string textValue(const Blob& v) { return describe(Value(v)); }
template <typename T>
std::string textValue(const std::optional<T>& v) {
  return v ? textValue(*v) : "null";
}

// "Name(field: value, field: value)"
class TextForm {
 public:
  explicit TextForm(std::string_view name) : text_(name) { text_ += '('; }
  template <typename T>
  void add(std::string_view field, const T& value) {
    separate();
    text_ += field;
    text_ += ": ";
    text_ += textValue(value);
  }
  // A Companion value: "Value(x)" when present, "Value.absent()" otherwise.
  template <typename T>
  void addField(std::string_view field, const Field<T>& value) {
    separate();
    text_ += field;
    text_ += ": ";
    text_ += value.present() ? "Value(" + textValue(value.get()) + ")" : std::string("Value.absent()");
  }
  std::string finish() { return text_ + ')'; }

 private:
  void separate() {
    if (!first_) text_ += ", ";
    first_ = false;
  }
  std::string text_;
  bool first_ = true;
};

inline void combine(size_t& seed, size_t h) { seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }
template <typename T>
void hashInto(size_t& seed, const T& v) {
  combine(seed, std::hash<T>()(v));
}
inline void hashInto(size_t& seed, const Blob& v) {
  combine(seed, std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(v.data()), v.size())));
}
template <typename T>
void hashInto(size_t& seed, const std::optional<T>& v) {
  if (v)
    hashInto(seed, *v);
  else
    combine(seed, 0x51ed27);
}

}  // namespace kestrun::sql::records
