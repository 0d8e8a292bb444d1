#pragma once
// One page of the home screen: a named, ordered list of widget specifications laid out on a free grid or
// in lanes. An immutable value carrying the version stamps of mirrored configuration records.
#include <cstddef>
#include <string>
#include <vector>

#include "core/common/enum_names.h"
#include "core/common/versionable.h"
#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {

enum class DashboardLayoutType { grid, lane };
KESTRUN_ENUM_NAMES(DashboardLayoutType, "grid", "lane");

struct Dashboard : Versionable {
  std::string name{};
  std::string id{};
  DashboardLayoutType layoutType = DashboardLayoutType::grid;
  std::vector<KestrunWidgetSpecV2> widgets{};
  bool isPublic = false;

  Dashboard() = default;
  Dashboard(std::string name, std::string id, DashboardLayoutType layoutType, std::vector<KestrunWidgetSpecV2> widgets,
            bool isPublic = false, Versionable version = {});

  // "layoutType" is lane only for exactly "lane". A widget without the number 2 as "version" throws
  // FormatError; values of the wrong JSON kind throw TypeError; nothing partial is built.
  static Dashboard fromMap(const Json& map);
  // "name", "id", "layoutType", "widgets", "isPublic", then the stamps that are set.
  Json toMap() const;
  std::string toJson() const;  // no indentation

  struct Changes {
    std::optional<std::string> name{};
    std::optional<std::vector<KestrunWidgetSpecV2>> widgets{};
  };
  // Id, layout type, public flag and stamps are kept.
  Dashboard copyWith(const Changes& changes) const;

  bool operator==(const Dashboard& other) const;
  size_t hash() const;
  std::string toString() const;
};

}  // namespace kestrun

template <>
struct std::hash<kestrun::Dashboard> {
  size_t operator()(const kestrun::Dashboard& d) const noexcept { return d.hash(); }
};
