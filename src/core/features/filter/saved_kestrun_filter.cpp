#include "core/features/filter/saved_kestrun_filter.h"

#include <nlohmann/json.hpp>

#include "core/common/json_fields.h"
#include "core/common/json_text.h"
#include "core/kernel/errors.h"

namespace kestrun {

namespace jf = json_fields;

SavedKestrunFilter::SavedKestrunFilter(std::string id, std::string name, std::vector<KestrunFilter> filters,
                                       Versionable version)
    : Versionable(std::move(version)), id(std::move(id)), name(std::move(name)), filters(std::move(filters)) {}

SavedKestrunFilter SavedKestrunFilter::fromMap(const Json& map) {
  if (!map.is_object()) throw TypeError("A saved filter must be a map, found " + jf::describeJsonValue(map));
  SavedKestrunFilter saved;
  static_cast<Versionable&>(saved) = Versionable::parseVersion(map);
  saved.id = jf::requireText(map, "id");
  saved.name = jf::requireText(map, "name");
  if (!jf::present(map, "filters")) throw TypeError("\"filters\" is required and must be a list");
  saved.filters = jf::objectList<KestrunFilter>(map, "filters", [](const Json& e) { return KestrunFilter::fromMap(e); });
  return saved;
}

SavedKestrunFilter SavedKestrunFilter::fromJson(const std::string& text) { return fromMap(Json::parse(text)); }

Json SavedKestrunFilter::toMap() const {
  Json m = Json::object();
  m["id"] = id;
  m["name"] = name;
  Json list = Json::array();
  for (const auto& f : filters) list.push_back(f.toMap());
  m["filters"] = std::move(list);
  appendVersionTo(m);
  return m;
}

std::string SavedKestrunFilter::toJson() const { return toMap().dump(-1, ' ', false, Json::error_handler_t::replace); }

SavedKestrunFilter SavedKestrunFilter::copyWith(const Changes& c) const {
  SavedKestrunFilter out = *this;
  if (c.name) out.name = *c.name;
  if (c.filters) out.filters = *c.filters;
  return out;
}

bool SavedKestrunFilter::operator==(const SavedKestrunFilter& o) const {
  return id == o.id && name == o.name && filters == o.filters &&
         static_cast<const Versionable&>(*this) == static_cast<const Versionable&>(o);
}

size_t SavedKestrunFilter::hash() const {
  size_t h = std::hash<std::string>()(id);
  h = hashCombine(h, std::hash<std::string>()(name));
  for (const auto& f : filters) h = hashCombine(h, f.hash());
  h = hashCombine(h, fileVersion ? std::hash<std::string>()(*fileVersion) : 0x3);
  h = hashCombine(h, updatedAt ? std::hash<DateTime>()(*updatedAt) : 0x5);
  return hashCombine(h, createdAt ? std::hash<DateTime>()(*createdAt) : 0x7);
}

std::string SavedKestrunFilter::toString() const {
  std::string list = "[";
  for (size_t i = 0; i < filters.size(); ++i) list += (i ? ", " : "") + filters[i].toString();
  list += "]";
  auto stamp = [](const std::optional<DateTime>& t) { return t ? t->toString() : std::string("null"); };
  return "SavedKestrunFilter(id: " + id + ", name: " + name + ", filters: " + list +
         ", fileVersion: " + fileVersion.value_or("null") + ", updatedAt: " + stamp(updatedAt) +
         ", createdAt: " + stamp(createdAt) + ")";
}

}  // namespace kestrun
