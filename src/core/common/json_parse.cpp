#include "core/common/json_parse.h"

#include <simdjson.h>

#include <nlohmann/json.hpp>

namespace kestrun {
namespace {

Json toJson(simdjson::dom::element e) {
  using simdjson::dom::element_type;
  switch (e.type()) {
    case element_type::ARRAY: {
      const simdjson::dom::array source = e.get_array().value_unsafe();
      Json out = Json::array();
      auto& items = out.get_ref<Json::array_t&>();
      items.reserve(source.size());
      for (simdjson::dom::element item : source) items.push_back(toJson(item));
      return out;
    }
    case element_type::OBJECT: {
      const simdjson::dom::object source = e.get_object().value_unsafe();
      Json out = Json::object();
      auto& fields = out.get_ref<Json::object_t&>();
      fields.reserve(source.size());
      for (simdjson::dom::key_value_pair field : source) {
        std::string key(field.key);
        // Json::parse keeps a repeated key at its first place with its last value.
        if (auto it = fields.find(key); it != fields.end()) it->second = toJson(field.value);
        else fields.emplace(std::move(key), toJson(field.value));
      }
      return out;
    }
    // Json::parse keeps integers without a sign apart from negative ones.
    case element_type::INT64: {
      const int64_t v = e.get_int64().value_unsafe();
      return v >= 0 ? Json(static_cast<uint64_t>(v)) : Json(v);
    }
    case element_type::UINT64: return Json(e.get_uint64().value_unsafe());
    case element_type::DOUBLE: return Json(e.get_double().value_unsafe());
    case element_type::STRING: return Json(std::string(e.get_string().value_unsafe()));
    case element_type::BOOL: return Json(e.get_bool().value_unsafe());
    case element_type::NULL_VALUE: return Json(nullptr);
  }
  return Json(nullptr);
}

}  // namespace

Json parseJsonText(std::string_view text) {
  // One parser per thread keeps its buffers between files.
  thread_local simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (parser.parse(text.data(), text.size()).get(root) == simdjson::SUCCESS) return toJson(root);
  // Anything it refuses (malformed text, integers beyond 64 bits, very deep nesting) gets Json::parse's own
  // answer: its value or its error.
  return Json::parse(text);
}

}  // namespace kestrun
