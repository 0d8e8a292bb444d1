#pragma once
// The route shape hash: a short text naming a route's shape, so that recordings of one course match by plain
// equality. Empty without points; "lat,lng|lat,lng|metres" below 10 points; else the first 16 hex digits of
// the SHA-256 of the length (to 50 m) and the Douglas–Peucker key points.
#include <string>
#include <vector>

#include "core/common/geo_point.h"

namespace kestrun {

struct TrainingSession;

std::string generateRouteHash(const TrainingSession& session);
std::string generateRouteHashFromPoints(const std::vector<GeoPoint>& points);

// Sum of the consecutive WGS-84 geodesic distances, each rounded to whole metres; 0 below 2 points.
double calculateRouteLength(const std::vector<GeoPoint>& points);

namespace route_hash_detail {
// Every position of every lap of every segment, in order.
std::vector<GeoPoint> extractAllPositions(const TrainingSession& session);
// More than 50 points: Douglas–Peucker at 0.0001 degree; else the points unchanged.
std::vector<GeoPoint> reduceRouteToKeyPoints(const std::vector<GeoPoint>& points);
// In the plane of raw degrees, on an explicit stack. A loop whose ends coincide has no chord, every distance
// is not a number, and it reduces to its two ends.
std::vector<GeoPoint> douglasPeucker(const std::vector<GeoPoint>& points, double tolerance);
// The text that is digested (exposed for checking).
std::string keyPointsText(const std::vector<GeoPoint>& keyPoints, double length);
std::string hashKeyPoints(const std::vector<GeoPoint>& keyPoints, double length);
std::string generateSimpleHash(const std::vector<GeoPoint>& points);
}  // namespace route_hash_detail

}  // namespace kestrun
