#pragma once
// A named list of filters the user stored once to add to any filter editor again. The map form is both the
// row content of the saved-filter store and an element of the configuration file "saved_filters.json".
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/common/versionable.h"
#include "core/widget_spec/kestrun_filter.h"

namespace kestrun {

struct SavedKestrunFilter : Versionable {
  std::string id{};
  std::string name{};
  std::vector<KestrunFilter> filters{};

  SavedKestrunFilter() = default;
  SavedKestrunFilter(std::string id, std::string name, std::vector<KestrunFilter> filters, Versionable version = {});

  // "id" and "name" must be texts and "filters" a list of maps; anything else throws TypeError and nothing
  // is defaulted. A filter map that does not read throws as KestrunFilter::fromMap does.
  static SavedKestrunFilter fromMap(const Json& map);
  static SavedKestrunFilter fromJson(const std::string& text);
  // "id", "name", "filters", then the version stamps that are set.
  Json toMap() const;
  std::string toJson() const;

  struct Changes {
    std::optional<std::string> name{};
    std::optional<std::vector<KestrunFilter>> filters{};
  };
  SavedKestrunFilter copyWith(const Changes& changes) const;

  bool operator==(const SavedKestrunFilter& other) const;
  size_t hash() const;
  std::string toString() const;
};

}  // namespace kestrun

template <>
struct std::hash<kestrun::SavedKestrunFilter> {
  size_t operator()(const kestrun::SavedKestrunFilter& f) const noexcept { return f.hash(); }
};
