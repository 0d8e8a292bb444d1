#pragma once
// Strict readers of stored JSON members (for .cpp files; it brings the whole JSON library): a missing key or null gives "absent", a value of the wrong JSON
// kind throws TypeError naming the key, the expected kind and what was found. Integers are JSON integers
// only (2.0 is a real number); "numbers" accept either and are read as reals.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/common/enum_names.h"
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun::json_fields {

// The member's value, or null when the key is missing or holds null.
const Json* present(const Json& map, std::string_view key);

// "a real number (2.0)", "text (\"abc\")", "a list", ... for messages.
std::string describeJsonValue(const Json& value);
[[noreturn]] void throwTypeMismatch(std::string_view key, std::string_view expected, const Json& found);

std::optional<std::string> optText(const Json& map, std::string_view key);
std::optional<int64_t> optInt(const Json& map, std::string_view key);
std::optional<double> optNumber(const Json& map, std::string_view key);
std::optional<bool> optBool(const Json& map, std::string_view key);
// A JSON real only: a whole number where a real belongs is a TypeError too.
std::optional<double> optReal(const Json& map, std::string_view key);

// The same for a key that must hold a value: an absent or null one is a TypeError too.
int64_t requireInt(const Json& map, std::string_view key);
double requireNumber(const Json& map, std::string_view key);
std::string requireText(const Json& map, std::string_view key);

// The vendor records' names for the same readers.
inline std::optional<int64_t> optionalWhole(const Json& map, std::string_view key) { return optInt(map, key); }
inline std::optional<double> optionalNumber(const Json& map, std::string_view key) { return optNumber(map, key); }
inline std::optional<double> optionalReal(const Json& map, std::string_view key) { return optReal(map, key); }
inline std::optional<std::string> optionalText(const Json& map, std::string_view key) { return optText(map, key); }
inline int64_t requireWhole(const Json& map, std::string_view key) { return requireInt(map, key); }

inline std::string text(const Json& map, std::string_view key, std::string fallback = {}) {
  auto v = optText(map, key);
  return v ? std::move(*v) : std::move(fallback);
}
inline int64_t integer(const Json& map, std::string_view key, int64_t fallback) {
  return optInt(map, key).value_or(fallback);
}
inline double number(const Json& map, std::string_view key, double fallback) {
  return optNumber(map, key).value_or(fallback);
}
inline bool boolean(const Json& map, std::string_view key, bool fallback) { return optBool(map, key).value_or(fallback); }

// The member when it is an object / array; null when absent; TypeError for anything else.
const Json* optObject(const Json& map, std::string_view key);
const Json* optArray(const Json& map, std::string_view key);

// An ISO-8601 date-time text (Z or an offset gives UTC, none local); unparsable text throws FormatError.
DateTime requireDateTime(const Json& map, std::string_view key);
std::optional<DateTime> optDateTime(const Json& map, std::string_view key);

// An array of texts; absent gives nullopt.
std::optional<std::vector<std::string>> optTextList(const Json& map, std::string_view key);

// An enum by its stored name: the fallback for a missing, null or unknown name (never a type error).
template <NamedEnum E>
E enumOr(const Json& map, std::string_view key, E fallback) {
  const Json* v = present(map, key);
  return v ? parseEnumOr(*v, fallback) : fallback;
}
template <NamedEnum E>
std::optional<E> optEnum(const Json& map, std::string_view key) {
  const Json* v = present(map, key);
  return v ? attemptToParseEnum<E>(*v) : std::nullopt;
}

// Pasted or loaded JSON text without a leading byte-order mark and surrounding white space.
std::string jsonInputText(std::string_view text);

// Every element of an array member must be an object; `read` builds one item from it.
template <class T, class Read>
std::vector<T> objectList(const Json& map, std::string_view key, Read read) {
  std::vector<T> out;
  const Json* list = optArray(map, key);
  if (!list) return out;
  out.reserve(list->size());
  for (const auto& e : *list) {
    if (!e.is_object()) throwTypeMismatch(std::string(key) + "[]", "a map", e);
    out.push_back(read(e));
  }
  return out;
}

}  // namespace kestrun::json_fields
