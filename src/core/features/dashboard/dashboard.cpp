#include "core/features/dashboard/dashboard.h"

#include <nlohmann/json.hpp>

#include "core/common/json_fields.h"
#include "core/common/json_text.h"
#include "core/kernel/errors.h"

namespace kestrun {
namespace jf = json_fields;
Dashboard::Dashboard(std::string name, std::string id, DashboardLayoutType layoutType,
                     std::vector<KestrunWidgetSpecV2> widgets, bool isPublic, Versionable version)
    : Versionable(std::move(version)),
      name(std::move(name)),
      id(std::move(id)),
      layoutType(layoutType),
      widgets(std::move(widgets)),
      isPublic(isPublic) {}

Dashboard Dashboard::fromMap(const Json& map) {
  if (!map.is_object()) throw TypeError("A dashboard must be a map");
  Dashboard d;
  static_cast<Versionable&>(d) = Versionable::parseVersion(map);
  const auto layout = jf::present(map, "layoutType");
  d.layoutType = layout && layout->is_string() && layout->get_ref<const std::string&>() == "lane"
                     ? DashboardLayoutType::lane
                     : DashboardLayoutType::grid;
  d.name = jf::text(map, "name");
  d.id = jf::text(map, "id");
  if (const Json* list = jf::optArray(map, "widgets")) {
    d.widgets.reserve(list->size());
    for (const auto& e : *list) {
      if (!e.is_object()) jf::throwTypeMismatch("widgets[]", "a map", e);
      if (!isWidgetSpecVersion2(e)) throw FormatError(kUnsupportedWidgetSchemaVersion);
      d.widgets.push_back(KestrunWidgetSpecV2::fromMap(e));
    }
  }
  d.isPublic = jf::boolean(map, "isPublic", false);
  return d;
}

Json Dashboard::toMap() const {
  Json m = Json::object();
  m["name"] = name;
  m["id"] = id;
  m["layoutType"] = std::string(toName(layoutType));
  Json list = Json::array();
  for (const auto& w : widgets) list.push_back(w.toMap());
  m["widgets"] = std::move(list);
  m["isPublic"] = isPublic;
  appendVersionTo(m);
  return m;
}

std::string Dashboard::toJson() const { return toMap().dump(-1, ' ', false, Json::error_handler_t::replace); }

Dashboard Dashboard::copyWith(const Changes& c) const {
  Dashboard out = *this;
  if (c.name) out.name = *c.name;
  if (c.widgets) out.widgets = *c.widgets;
  return out;
}

bool Dashboard::operator==(const Dashboard& o) const {
  return name == o.name && id == o.id && layoutType == o.layoutType && widgets == o.widgets &&
         isPublic == o.isPublic && static_cast<const Versionable&>(*this) == static_cast<const Versionable&>(o);
}

size_t Dashboard::hash() const {
  size_t h = std::hash<std::string>()(name);
  h = hashCombine(h, std::hash<std::string>()(id));
  h = hashCombine(h, static_cast<size_t>(layoutType));
  for (const auto& w : widgets) h = hashCombine(h, w.hash());
  h = hashCombine(h, isPublic ? 1 : 2);
  h = hashCombine(h, fileVersion ? std::hash<std::string>()(*fileVersion) : 0x3);
  h = hashCombine(h, updatedAt ? std::hash<DateTime>()(*updatedAt) : 0x5);
  return hashCombine(h, createdAt ? std::hash<DateTime>()(*createdAt) : 0x7);
}

std::string Dashboard::toString() const {
  std::string list = "[";
  for (size_t i = 0; i < widgets.size(); ++i) list += (i ? ", " : "") + widgets[i].toString();
  list += "]";
  auto stamp = [](const std::optional<DateTime>& t) { return t ? t->toString() : std::string("null"); };
  return "Dashboard(name: " + name + ", id: " + id + ", layoutType: " + enumToString(layoutType) +
         ", widgets: " + list + ", isPublic: " + (isPublic ? "true" : "false") +
         ", fileVersion: " + fileVersion.value_or("null") + ", updatedAt: " + stamp(updatedAt) +
         ", createdAt: " + stamp(createdAt) + ")";
}

}  // namespace kestrun
