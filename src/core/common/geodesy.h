#pragma once
// Distances between two points given by latitude and longitude in degrees, in metres.
//
// Two measures, each used where its callers expect it: the great-circle distance on a sphere (cheap,
// good enough to rank routes against each other) and the geodesic on the WGS-84 ellipsoid (for
// grouping sessions by where they start).
#include <cstdint>

namespace kestrun::geodesy {

inline constexpr double kSphereRadiusMeters = 6371000.0;

inline constexpr double kWgs84SemiMajorAxisMeters = 6378137.0;
inline constexpr double kWgs84Flattening = 1.0 / 298.257223563;

// Great-circle distance on a sphere of radius 6,371,000 m (Haversine form).
double haversineMeters(double latitude1, double longitude1, double latitude2, double longitude2);

// Geodesic distance on the WGS-84 ellipsoid by Vincenty's inverse formula. NaN when the iteration
// does not converge, which happens only for nearly antipodal points.
double vincentyMeters(double latitude1, double longitude1, double latitude2, double longitude2);

// The Vincenty distance rounded to whole metres (halves away from zero); a NaN or infinite result is 0.
int64_t roundedVincentyMeters(double latitude1, double longitude1, double latitude2, double longitude2);

}  // namespace kestrun::geodesy
