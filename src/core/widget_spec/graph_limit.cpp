#include "core/widget_spec/graph_limit.h"

#include <nlohmann/json.hpp>

#include "core/common/json_text.h"
#include "core/kernel/errors.h"

namespace kestrun {

ArgbColor readArgbColor(const Json& value, const char* what) {
  if (!value.is_number_integer()) throw TypeError(std::string(what) + " must be an integer colour");
  return static_cast<ArgbColor>(value.get<int64_t>() & 0xFFFFFFFFLL);
}

GraphLimit GraphLimit::fromMap(const Json& map) {
  if (!map.is_object()) throw TypeError("A limit must be a map");
  GraphLimit out;
  if (auto it = map.find("id"); it != map.end() && !it->is_null()) {
    if (!it->is_string()) throw TypeError("A limit's \"id\" must be text");
    out.id = it->get<std::string>();
  }
  if (auto it = map.find("value"); it != map.end() && !it->is_null()) {
    if (!it->is_number()) throw TypeError("A limit's \"value\" must be a number");
    out.value = it->get<double>();
  }
  if (auto it = map.find("color"); it != map.end() && !it->is_null()) out.color = readArgbColor(*it, "A limit's \"color\"");
  if (auto it = map.find("type"); it != map.end()) out.type = parseEnumOr(*it, LimitType::moreThan);
  return out;
}

Json GraphLimit::toMap() const {
  Json m = Json::object();
  m["value"] = value;
  m["color"] = static_cast<int64_t>(color);
  m["type"] = std::string(toName(type));
  m["id"] = id;
  return m;
}

std::string GraphLimit::toJson() const { return toMap().dump(); }

GraphLimit GraphLimit::copyWith(const Changes& c) const {
  GraphLimit copy = *this;
  if (c.value) copy.value = *c.value;
  if (c.color) copy.color = *c.color;
  if (c.type) copy.type = *c.type;
  return copy;
}

size_t GraphLimit::hash() const {
  size_t h = std::hash<std::string>()(id);
  h = hashCombine(h, std::hash<double>()(value == 0 ? 0.0 : value));
  h = hashCombine(h, color);
  return hashCombine(h, static_cast<size_t>(type));
}

std::string GraphLimit::toString() const {
  return "GraphLimit(value: " + realToText(value) + ", color: " + std::to_string(color) +
         ", type: " + enumToString(type) + ")";
}

}  // namespace kestrun
