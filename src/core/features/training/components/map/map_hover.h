#pragma once
// Pointer and cursor positions exchanged between the multi-session map and its owner.
#include <string>

#include "core/common/geo_point.h"
#include "core/kernel/date_time.h"

namespace kestrun {

// A pointer move over a route: the session and the route point nearest to the pointer.
struct MapHoverEvent {
  std::string sessionId;
  GeoPoint position;
  bool operator==(const MapHoverEvent&) const = default;
};

// A graph cursor fed into the map: the session, its position and its time.
struct MapHoverPosition {
  std::string sessionId;
  GeoPoint position;
  DateTime time;
  bool operator==(const MapHoverPosition&) const = default;
};

}  // namespace kestrun
