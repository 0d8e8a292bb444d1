#include "core/athlete/athlete_zones.h"

#include <nlohmann/json.hpp>

#include "core/common/json_text.h"
#include "core/kernel/errors.h"

namespace kestrun {
namespace {

const Json& objectOrThrow(const Json& map) {
  if (!map.is_object()) throw TypeError("A zone must be a map");
  return map;
}

std::string requiredName(const Json& map) {
  auto it = map.find("name");
  if (it == map.end() || !it->is_string()) throw TypeError("A zone's \"name\" must be text");
  return it->get<std::string>();
}

int64_t requiredWhole(const Json& map, const char* key) {
  auto it = map.find(key);
  if (it == map.end() || !it->is_number_integer())
    throw TypeError(std::string("A heart-rate zone's \"") + key + "\" must be a whole number");
  return it->get<int64_t>();
}

double optionalReal(const Json& map, const char* key) {
  auto it = map.find(key);
  if (it == map.end() || it->is_null()) return 0.0;
  if (!it->is_number()) throw TypeError(std::string("A zone's \"") + key + "\" must be a number");
  return it->get<double>();
}

ArgbColor colorOr(const Json& map, ArgbColor fallback) {
  auto it = map.find("color");
  if (it == map.end() || it->is_null()) return fallback;
  if (!it->is_number_integer()) throw TypeError("A zone's \"color\" must be a whole number");
  return static_cast<ArgbColor>(it->get<int64_t>() & 0xFFFFFFFFLL);
}

template <class Zone>
Json zoneMap(const Zone& z) {
  Json m = Json::object();
  m["name"] = z.name;
  m["lowerBound"] = z.lowerBound;
  m["upperBound"] = z.upperBound;
  m["color"] = static_cast<int64_t>(z.color);
  return m;
}

template <class Zone>
size_t zoneHash(const Zone& z) {
  size_t h = std::hash<std::string>()(z.name);
  h = hashCombine(h, std::hash<double>()(static_cast<double>(z.lowerBound) + 0.0));
  h = hashCombine(h, std::hash<double>()(static_cast<double>(z.upperBound) + 0.0));
  return hashCombine(h, z.color);
}

}  // namespace

HeartRateZone HeartRateZone::fromMap(const Json& map) {
  objectOrThrow(map);
  return {requiredName(map), requiredWhole(map, "lowerBound"), requiredWhole(map, "upperBound"),
          colorOr(map, kDefaultHeartRateZoneColor)};
}
Json HeartRateZone::toMap() const { return zoneMap(*this); }
size_t HeartRateZone::hash() const { return zoneHash(*this); }

PaceZone PaceZone::fromMap(const Json& map) {
  objectOrThrow(map);
  return {requiredName(map), optionalReal(map, "lowerBound"), optionalReal(map, "upperBound"),
          colorOr(map, kDefaultPaceZoneColor)};
}
Json PaceZone::toMap() const { return zoneMap(*this); }
size_t PaceZone::hash() const { return zoneHash(*this); }

PowerZone PowerZone::fromMap(const Json& map) {
  objectOrThrow(map);
  return {requiredName(map), optionalReal(map, "lowerBound"), optionalReal(map, "upperBound"),
          colorOr(map, kDefaultPowerZoneColor)};
}
Json PowerZone::toMap() const { return zoneMap(*this); }
size_t PowerZone::hash() const { return zoneHash(*this); }

}  // namespace kestrun
