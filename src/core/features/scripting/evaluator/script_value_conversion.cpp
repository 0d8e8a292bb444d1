#include "core/features/scripting/evaluator/script_value_conversion.h"

#include <limits>
#include <stdexcept>
#include <string>
#include <nlohmann/json.hpp>

#include "core/features/scripting/runtime/interpreter.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

using script::ObjectKind;
using script::Runtime;
using script::Value;
using script::ValueKind;

Value scalarToEval(Runtime& runtime, const Json& json) {
  switch (json.type()) {
    case Json::value_t::boolean: return Value::boolean(json.get<bool>());
    case Json::value_t::number_integer: return Value::integer(json.get<int64_t>());
    case Json::value_t::number_unsigned: {
      const uint64_t u = json.get<uint64_t>();
      if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return Value::integer(static_cast<int64_t>(u));
      return Value::real(static_cast<double>(u));  // any other number: a double of its value
    }
    case Json::value_t::number_float: return Value::real(json.get<double>());
    case Json::value_t::string: return runtime.string(QString::fromStdString(json.get_ref<const std::string&>()));
    default: return Value();
  }
}

Value mapToEval(Runtime& runtime, const Json& map);

// Items of lists inside the input: maps, texts, numbers and booleans; everything else is null.
Value itemToEval(Runtime& runtime, const Json& item) {
  if (item.is_object()) return mapToEval(runtime, item);
  if (item.is_array() || item.is_null()) return Value();
  return scalarToEval(runtime, item);
}

Value valueToEval(Runtime& runtime, const Json& value) {
  if (value.is_object()) return mapToEval(runtime, value);
  if (value.is_array()) {
    std::vector<Value> items;
    items.reserve(value.size());
    for (const Json& item : value) items.push_back(itemToEval(runtime, item));
    return runtime.list(std::move(items));
  }
  return scalarToEval(runtime, value);
}

Value mapToEval(Runtime& runtime, const Json& map) {
  std::vector<std::pair<Value, Value>> entries;
  entries.reserve(map.size());
  for (auto it = map.begin(); it != map.end(); ++it)
    entries.emplace_back(runtime.string(QString::fromStdString(it.key())), valueToEval(runtime, it.value()));
  return runtime.map(std::move(entries));
}

// Deeper results are refused rather than followed: a list that holds itself has no end.
constexpr int kMaxResultDepth = 512;

Json toApp(Runtime& runtime, const Value& value, bool warnAboutKeys, int depth);

}  // namespace

Value scriptInputToEval(Runtime& runtime, const Json& input) {
  if (input.is_object()) return mapToEval(runtime, input);
  if (input.is_array()) {
    std::vector<Value> rows;
    rows.reserve(input.size());
    for (const Json& row : input) {
      if (!row.is_object()) return Value();
      rows.push_back(mapToEval(runtime, row));
    }
    return runtime.list(std::move(rows));
  }
  return Value();
}

Json scriptValueToApp(Runtime& runtime, const Value& value, bool warnAboutKeys) {
  return toApp(runtime, value, warnAboutKeys, 0);
}

namespace {

Json toApp(Runtime& runtime, const Value& value, bool warnAboutKeys, int depth) {
  if (depth > kMaxResultDepth)
    throw std::runtime_error("The value is nested more than " + std::to_string(kMaxResultDepth) +
                             " levels deep (a collection that contains itself?)");
  switch (value.kind()) {
    case ValueKind::null: return nullptr;
    case ValueKind::boolean: return value.asBool();
    case ValueKind::integer: return value.asInt();
    case ValueKind::real: return value.asDouble();
    case ValueKind::dateTime:
    case ValueKind::duration: return runtime.toJson(value);  // the app's forms: ISO text, microseconds
    case ValueKind::object: break;
  }
  if (value.isString()) return value.asString().toStdString();
  if (value.is(ObjectKind::list)) {
    const std::vector<Value> items = value.as<script::ListObject>()->items;
    Json out = Json::array();
    for (const Value& item : items) out.push_back(toApp(runtime, item, warnAboutKeys, depth + 1));
    return out;
  }
  if (value.is(ObjectKind::map)) {
    std::vector<script::MapObject::Entry> entries;
    value.as<script::MapObject>()->forEachAlive([&](const script::MapObject::Entry& e) { entries.push_back(e); });
    Json out = Json::object();
    for (const auto& entry : entries) {
      std::string key;
      if (entry.key.isString()) {
        key = entry.key.asString().toStdString();
      } else {
        key = runtime.toText(entry.key).toStdString();
        if (warnAboutKeys) {
          const std::string type =
              entry.key.isNull() ? "null" : runtime.interpreter().typeName(entry.key).toStdString();
          getLogger().warning("Map key was not a String (type: " + type + "), converted to String: \"" + key + "\"");
        }
      }
      out[key] = toApp(runtime, entry.value, warnAboutKeys, depth + 1);
    }
    return out;
  }
  return runtime.toJson(value);
}

}  // namespace

std::string scriptTypeNameOf(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "Null";
    case Json::value_t::boolean: return "bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "int";
    case Json::value_t::number_float: return "double";
    case Json::value_t::string: return "String";
    case Json::value_t::array: return "List<dynamic>";
    case Json::value_t::object: return "_Map<String, dynamic>";
    default: return "Object";
  }
}

}  // namespace kestrun
