#pragma once
// Finds the saved route a session followed: by route-shape hash first, then by geometric similarity among the
// routes of the session's sport (at least 0.75; among equal scores the newest route). Writes nothing.
#include <optional>
#include <vector>

#include "core/common/geo_point.h"
#include "core/features/training/sessions/route_matching.h"

namespace kestrun {

class AbstractDuckDbService;
class KestrunDatabase;
struct TrainingSession;

// Store errors (relational or sample store) reach the caller.
std::optional<RouteMatch> matchSessionToRoutes(KestrunDatabase& database, AbstractDuckDbService& store,
                                               const TrainingSession& session);

namespace route_matcher_detail {

inline constexpr double kMinimumMatchScore = 0.75;
inline constexpr double kLengthRatioGate = 0.75;
inline constexpr double kEndpointGate = 0.7;
inline constexpr double kDistanceScaleMeters = 200;
inline constexpr double kLengthWeight = 0.3;
inline constexpr double kShapeWeight = 0.7;
inline constexpr double kEndpointFailureWeight = 0.5;
inline constexpr int kResampledPoints = 20;

// 1 − distance / 200 m, clamped to 0 … 1 (rounded Vincenty metres).
double pointSimilarity(const GeoPoint& a, const GeoPoint& b);
// The first position, 18 positions evenly spaced along the path, the last position.
std::vector<GeoPoint> resamplePath(const std::vector<GeoPoint>& path);
// The score of session positions against route positions, 0 … 1, straight from its definition.
double calculateRoutePointsSimilarity(const std::vector<GeoPoint>& session, const std::vector<GeoPoint>& route);

}  // namespace route_matcher_detail

}  // namespace kestrun
