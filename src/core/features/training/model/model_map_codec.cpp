#include "core/features/training/model/model_map_codec.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>

#include "core/kernel/errors.h"

namespace kestrun::model_codec {
namespace {

using Object = Json::object_t;

// Appends members without the linear duplicate search of ordered_json (callers dedupe first).
template <class S, class F>
Json seriesToJsonWith(const S& s, F&& valueOf) {
  Json out = Json::object();
  if (s.empty()) return out;
  auto& members = static_cast<Object::Container&>(out.get_ref<Object&>());
  members.reserve(s.size());
  std::unordered_map<int64_t, size_t> where;
  int64_t lastMs = 0;
  bool first = true;
  bool ascending = true;
  for (const auto& [t, v] : s) {
    const int64_t ms = t.millisecondsSinceEpoch();
    if (ascending && !first && ms < lastMs) {
      ascending = false;
      for (size_t i = 0; i < members.size(); ++i) where.emplace(std::stoll(members[i].first), i);
    }
    if (ascending) {
      if (!first && ms == lastMs) {
        members.back().second = valueOf(v);
      } else {
        members.emplace_back(std::to_string(ms), valueOf(v));
      }
    } else if (auto it = where.find(ms); it != where.end()) {
      members[it->second].second = valueOf(v);
    } else {
      where.emplace(ms, members.size());
      members.emplace_back(std::to_string(ms), valueOf(v));
    }
    lastMs = ms;
    first = false;
  }
  return out;
}

[[noreturn]] void typeError(const char* key, const char* expected, const Json& got) {
  throw FormatError(std::string("\"") + key + "\" must be " + expected + ", got " +
                    (got.is_null() ? std::string("nothing") : std::string(got.type_name())));
}

bool allFinite(const Json& j) {
  switch (j.type()) {
    case Json::value_t::number_float:
      return std::isfinite(j.get<double>());
    case Json::value_t::object:
      for (const auto& [k, v] : j.items())
        if (!allFinite(v)) return false;
      return true;
    case Json::value_t::array:
      for (const auto& v : j)
        if (!allFinite(v)) return false;
      return true;
    default:
      return true;
  }
}

DateTime timeFromMemberName(const std::string& name, const char* key) {
  int64_t ms = 0;
  const char* b = name.data();
  const char* e = b + name.size();
  auto [p, ec] = std::from_chars(b, e, ms);
  if (name.empty() || ec != std::errc() || p != e)
    throw FormatError(std::string("\"") + key + "\" has a member that is not a millisecond time: " + name);
  return DateTime::fromMillisecondsSinceEpoch(ms, true);
}

const Json* seriesObject(const Json& map, const char* key) {
  const Json* v = present(map, key);
  if (v && !v->is_object()) typeError(key, "a map", *v);
  return v;
}

}  // namespace

Json seriesToJson(const IntSeries& s) {
  return seriesToJsonWith(s, [](int64_t v) { return Json(v); });
}
Json seriesToJson(const RealSeries& s) {
  return seriesToJsonWith(s, [](double v) { return Json(v); });
}
Json seriesToJson(const PositionSeries& s) {
  return seriesToJsonWith(s, [](const GeoPoint& p) {
    Json m = Json::object();
    m["lat"] = p.latitude;
    m["lng"] = p.longitude;
    return m;
  });
}

Json zoneDurationsToJson(const ZoneDurations& z) {
  Json out = Json::object();
  for (const auto& [name, d] : z) out[name] = toWholeSeconds(d);
  return out;
}

Json zoneSharesToJson(const ZoneShares& z) {
  Json out = Json::object();
  for (const auto& [name, v] : z) out[name] = v;
  return out;
}

std::string toJsonText(const Json& j) {
  if (!allFinite(j)) throw FormatError("Converting object to an encodable object failed: NaN or infinite number");
  return j.dump();
}

const Json* present(const Json& map, const char* key) {
  auto it = map.find(key);
  if (it == map.end() || it->is_null()) return nullptr;
  return &*it;
}

void requireObject(const Json& value, const char* what) {
  if (!value.is_object()) typeError(what, "a map", value);
}

std::string textOr(const Json& map, const char* key, const std::string& fallback) {
  const Json* v = present(map, key);
  if (!v) return fallback;
  if (!v->is_string()) typeError(key, "a text", *v);
  return v->get<std::string>();
}

std::string requiredText(const Json& map, const char* key) {
  const Json* v = present(map, key);
  if (!v || !v->is_string()) typeError(key, "a text", v ? *v : Json());
  return v->get<std::string>();
}

std::optional<std::string> optionalText(const Json& map, const char* key) {
  const Json* v = present(map, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) typeError(key, "a text", *v);
  return v->get<std::string>();
}

int64_t requiredInt(const Json& map, const char* key) {
  const Json* v = present(map, key);
  if (!v || !v->is_number_integer()) typeError(key, "an integer", v ? *v : Json());
  return v->get<int64_t>();
}

std::optional<int64_t> optionalInt(const Json& map, const char* key) {
  const Json* v = present(map, key);
  if (!v) return std::nullopt;
  if (!v->is_number_integer()) typeError(key, "an integer", *v);
  return v->get<int64_t>();
}

double requiredReal(const Json& map, const char* key) {
  const Json* v = present(map, key);
  if (!v || !v->is_number_float()) typeError(key, "a real", v ? *v : Json());
  return v->get<double>();
}

std::optional<double> optionalReal(const Json& map, const char* key) {
  const Json* v = present(map, key);
  if (!v) return std::nullopt;
  if (!v->is_number_float()) typeError(key, "a real", *v);
  return v->get<double>();
}

double numberOr(const Json& map, const char* key, double fallback) {
  return optionalNumber(map, key).value_or(fallback);
}

std::optional<double> optionalNumber(const Json& map, const char* key) {
  const Json* v = present(map, key);
  if (!v) return std::nullopt;
  if (!v->is_number()) typeError(key, "a number", *v);
  return v->get<double>();
}

int64_t truncatedIntOr(const Json& map, const char* key, int64_t fallback) {
  const Json* v = present(map, key);
  if (!v) return fallback;
  if (v->is_number_integer()) return v->get<int64_t>();
  if (v->is_number_float()) return static_cast<int64_t>(std::trunc(v->get<double>()));
  typeError(key, "a number", *v);
}

DateTime requiredUtcMillis(const Json& map, const char* key) {
  return DateTime::fromMillisecondsSinceEpoch(requiredInt(map, key), true);
}

IntSeries readIntSeries(const Json& map, const char* key) {
  IntSeries out;
  const Json* obj = seriesObject(map, key);
  if (!obj) return out;
  out.reserve(obj->size());
  for (const auto& [name, v] : obj->items()) {
    if (!v.is_number_integer()) typeError(key, "a map of integers", v);
    out.insert(timeFromMemberName(name, key), v.get<int64_t>());
  }
  return out;
}

RealSeries readRealSeries(const Json& map, const char* key) {
  RealSeries out;
  const Json* obj = seriesObject(map, key);
  if (!obj) return out;
  out.reserve(obj->size());
  for (const auto& [name, v] : obj->items()) {
    if (!v.is_number_float()) typeError(key, "a map of reals", v);
    out.insert(timeFromMemberName(name, key), v.get<double>());
  }
  return out;
}

PositionSeries readPositionSeries(const Json& map, const char* key) {
  PositionSeries out;
  const Json* obj = seriesObject(map, key);
  if (!obj) return out;
  out.reserve(obj->size());
  for (const auto& [name, v] : obj->items()) {
    if (!v.is_object()) typeError(key, "a map of positions", v);
    GeoPoint p{requiredReal(v, "lat"), requiredReal(v, "lng")};
    out.insert(timeFromMemberName(name, key), p);
  }
  return out;
}

ZoneDurations readZoneDurations(const Json& map, const char* key) {
  ZoneDurations out;
  const Json* obj = seriesObject(map, key);
  if (!obj) return out;
  for (const auto& [name, v] : obj->items()) {
    if (!v.is_number_integer()) typeError(key, "a map of whole seconds", v);
    out.set(name, std::chrono::seconds(v.get<int64_t>()));
  }
  return out;
}

ZoneShares readZoneShares(const Json& map, const char* key) {
  ZoneShares out;
  const Json* obj = seriesObject(map, key);
  if (!obj) return out;
  for (const auto& [name, v] : obj->items()) {
    if (!v.is_number_float()) typeError(key, "a map of reals", v);
    out.set(name, v.get<double>());
  }
  return out;
}

std::string realText(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  if (v == std::trunc(v) && std::fabs(v) < 1e15) {
    std::ostringstream os;
    os << static_cast<int64_t>(v) << ".0";
    return os.str();
  }
  return Json(v).dump();
}

std::string durationText(Duration d) {
  const int64_t us = d.count();
  const int64_t a = us < 0 ? -us : us;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%lld:%02lld:%02lld.%06lld", us < 0 ? "-" : "", static_cast<long long>(a / 3600000000LL),
                static_cast<long long>(a / 60000000LL % 60), static_cast<long long>(a / 1000000LL % 60),
                static_cast<long long>(a % 1000000LL));
  return buf;
}

namespace {
std::string valueText(int64_t v) { return std::to_string(v); }
std::string valueText(double v) { return realText(v); }
std::string valueText(const GeoPoint& p) { return "LatLng(" + realText(p.latitude) + ", " + realText(p.longitude) + ")"; }
}  // namespace

template <class S>
std::string seriesText(const S& s) {
  std::string out = "{";
  bool first = true;
  for (const auto& [t, v] : s) {
    if (!first) out += ", ";
    first = false;
    out += t.toString() + ": " + valueText(v);
  }
  return out + "}";
}
template std::string seriesText(const IntSeries&);
template std::string seriesText(const RealSeries&);
template std::string seriesText(const PositionSeries&);

std::string zoneDurationsText(const ZoneDurations& z) {
  std::string out = "{";
  bool first = true;
  for (const auto& [k, d] : z) {
    if (!first) out += ", ";
    first = false;
    out += k + ": " + durationText(d);
  }
  return out + "}";
}

std::string zoneSharesText(const ZoneShares& z) {
  std::string out = "{";
  bool first = true;
  for (const auto& [k, v] : z) {
    if (!first) out += ", ";
    first = false;
    out += k + ": " + realText(v);
  }
  return out + "}";
}

}  // namespace kestrun::model_codec
