#include "core/common/json_fields.h"

#include <nlohmann/json.hpp>

#include "core/kernel/errors.h"

namespace kestrun::json_fields {

namespace {
[[noreturn]] void wrongKind(std::string_view key, const char* kind) {
  throw TypeError("\"" + std::string(key) + "\" must be " + kind);
}

template <class T>
T required(std::optional<T> value, std::string_view key, const char* kind) {
  if (!value) throw TypeError("\"" + std::string(key) + "\" is required and must be " + kind);
  return *value;
}
}  // namespace

const Json* present(const Json& map, std::string_view key) {
  if (!map.is_object()) return nullptr;
  const auto it = map.find(key);
  return it == map.end() || it->is_null() ? nullptr : &*it;
}

std::optional<int64_t> optionalWhole(const Json& map, std::string_view key) {
  const Json* v = present(map, key);
  if (!v) return std::nullopt;
  if (!v->is_number_integer()) wrongKind(key, "a whole number");
  return v->get<int64_t>();
}

std::optional<double> optionalNumber(const Json& map, std::string_view key) {
  const Json* v = present(map, key);
  if (!v) return std::nullopt;
  if (!v->is_number()) wrongKind(key, "a number");
  return v->get<double>();
}

std::optional<double> optionalReal(const Json& map, std::string_view key) {
  const Json* v = present(map, key);
  if (!v) return std::nullopt;
  if (!v->is_number_float()) wrongKind(key, "a real number");
  return v->get<double>();
}

std::optional<std::string> optionalText(const Json& map, std::string_view key) {
  const Json* v = present(map, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) wrongKind(key, "text");
  return v->get<std::string>();
}

int64_t requireWhole(const Json& map, std::string_view key) {
  return required(optionalWhole(map, key), key, "a whole number");
}

double requireNumber(const Json& map, std::string_view key) {
  return required(optionalNumber(map, key), key, "a number");
}

std::string requireText(const Json& map, std::string_view key) { return required(optionalText(map, key), key, "text"); }

}  // namespace kestrun::json_fields
