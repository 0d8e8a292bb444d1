#include "core/common/json_fields.h"

#include <nlohmann/json.hpp>

#include "core/common/json_text.h"
#include "core/common/text.h"
#include "core/kernel/errors.h"

namespace kestrun::json_fields {

const Json* present(const Json& map, std::string_view key) {
  if (!map.is_object()) return nullptr;
  auto it = map.find(std::string(key));
  return it == map.end() || it->is_null() ? nullptr : &*it;
}

std::string describeJsonValue(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::string: return "text (\"" + value.get_ref<const std::string&>() + "\")";
    case Json::value_t::boolean: return std::string("a boolean (") + (value.get<bool>() ? "true" : "false") + ")";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer (" + valueToText(value) + ")";
    case Json::value_t::number_float: return "a real number (" + valueToText(value) + ")";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "a map";
    default: return "a value of another kind";
  }
}

void throwTypeMismatch(std::string_view key, std::string_view expected, const Json& found) {
  throw TypeError("\"" + std::string(key) + "\" must be " + std::string(expected) + ", found " +
                  describeJsonValue(found));
}

std::optional<std::string> optText(const Json& map, std::string_view key) {
  const Json* v = present(map, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) throwTypeMismatch(key, "text", *v);
  return v->get<std::string>();
}

std::optional<int64_t> optInt(const Json& map, std::string_view key) {
  const Json* v = present(map, key);
  if (!v) return std::nullopt;
  if (!v->is_number_integer()) throwTypeMismatch(key, "an integer", *v);
  if (v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
    throwTypeMismatch(key, "an integer within 64 bits", *v);
  return v->get<int64_t>();
}

std::optional<double> optNumber(const Json& map, std::string_view key) {
  const Json* v = present(map, key);
  if (!v) return std::nullopt;
  if (!v->is_number()) throwTypeMismatch(key, "a number", *v);
  return v->get<double>();
}

std::optional<bool> optBool(const Json& map, std::string_view key) {
  const Json* v = present(map, key);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) throwTypeMismatch(key, "a boolean", *v);
  return v->get<bool>();
}

std::optional<double> optReal(const Json& map, std::string_view key) {
  const Json* v = present(map, key);
  if (!v) return std::nullopt;
  if (!v->is_number_float()) throwTypeMismatch(key, "a real number", *v);
  return v->get<double>();
}

namespace {
template <class T>
T required(std::optional<T> value, std::string_view key, const char* kind) {
  if (!value) throw TypeError("\"" + std::string(key) + "\" is required and must be " + kind);
  return std::move(*value);
}
}  // namespace

int64_t requireInt(const Json& map, std::string_view key) { return required(optInt(map, key), key, "an integer"); }
double requireNumber(const Json& map, std::string_view key) { return required(optNumber(map, key), key, "a number"); }
std::string requireText(const Json& map, std::string_view key) { return required(optText(map, key), key, "text"); }

const Json* optObject(const Json& map, std::string_view key) {
  const Json* v = present(map, key);
  if (v && !v->is_object()) throwTypeMismatch(key, "a map", *v);
  return v;
}

const Json* optArray(const Json& map, std::string_view key) {
  const Json* v = present(map, key);
  if (v && !v->is_array()) throwTypeMismatch(key, "a list", *v);
  return v;
}

std::optional<std::vector<std::string>> optTextList(const Json& map, std::string_view key) {
  const Json* list = optArray(map, key);
  if (!list) return std::nullopt;
  std::vector<std::string> out;
  out.reserve(list->size());
  for (const auto& e : *list) {
    if (!e.is_string()) throwTypeMismatch(std::string(key) + "[]", "text", e);
    out.push_back(e.get<std::string>());
  }
  return out;
}

DateTime requireDateTime(const Json& map, std::string_view key) { return DateTime::parse(requireText(map, key)); }

std::optional<DateTime> optDateTime(const Json& map, std::string_view key) {
  const auto text = optText(map, key);
  return text ? std::optional<DateTime>(DateTime::parse(*text)) : std::nullopt;
}

std::string jsonInputText(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return trimmed(text);
}

}  // namespace kestrun::json_fields
