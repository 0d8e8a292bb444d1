#pragma once
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {

// One point of a session's track, as the route previews draw it.
struct CrumbTrailLocation {
  double latitude = 0;
  double longitude = 0;
  DateTime timestamp{};

  // {"latitude", "longitude", "timestamp" (ISO-8601 text)}: the form it takes inside a result map.
  Json toMap() const;
  static CrumbTrailLocation fromMap(const Json& map);
  bool operator==(const CrumbTrailLocation&) const = default;
};

}  // namespace kestrun
