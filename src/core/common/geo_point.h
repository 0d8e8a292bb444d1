#pragma once

namespace kestrun {

// Latitude then longitude, in degrees.
struct GeoPoint {
  double latitude = 0;
  double longitude = 0;
  bool operator==(const GeoPoint& o) const { return latitude == o.latitude && longitude == o.longitude; }
};

}  // namespace kestrun
