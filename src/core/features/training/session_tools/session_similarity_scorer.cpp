#include "core/features/training/session_tools/session_similarity_scorer.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

#include <QString>
#include <nlohmann/json.hpp>

#include "core/common/geodesy.h"
#include "core/features/training/session_tools/route_points.h"

namespace kestrun {
namespace {

constexpr size_t kScoredRoutePoints = 20;
constexpr double kScoredRouteScaleMeters = 1000.0;

std::string scoreText(double value, int digits) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", digits, value);
  return buffer;
}

// 0 for no reference; else e^(−r ÷ tolerance) for the relative difference r, 0 beyond the tolerance.
double closeness(double reference, double value, double tolerance) {
  if (reference <= 0) return 0;
  const double r = std::abs(value - reference) / reference;
  if (r > tolerance) return 0;
  return std::exp(-r / tolerance);
}

double durationSeconds(const TrainingSession& s) {
  return static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(s.duration).count());
}

double typeScore(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return 0.5;
  return QString::fromStdString(a).toLower() == QString::fromStdString(b).toLower() ? 1.0 : 0.0;
}

}  // namespace

Json SessionSimilarityScore::toMap() const {
  Json m = Json::object();
  m["overallScore"] = overallScore;
  m["typeScore"] = typeScore;
  m["durationScore"] = durationScore;
  m["distanceScore"] = distanceScore;
  m["hrScore"] = hrScore;
  m["routeScore"] = routeScore;
  m["hasRouteData"] = hasRouteData;
  m["typeWeight"] = typeWeight;
  m["durationWeight"] = durationWeight;
  m["distanceWeight"] = distanceWeight;
  m["hrWeight"] = hrWeight;
  m["routeWeight"] = routeWeight;
  return m;
}

std::string SessionSimilarityScore::toString() const {
  return "SessionSimilarityScore(overall: " + scoreText(overallScore, 3) + ", type: " + scoreText(typeScore, 2) +
         ", duration: " + scoreText(durationScore, 2) + ", distance: " + scoreText(distanceScore, 2) +
         ", hr: " + scoreText(hrScore, 2) + ", route: " + scoreText(routeScore, 2) + ")";
}

double HaversineDistanceCalculator::calculate(const GeoPoint& a, const GeoPoint& b) const {
  return geodesy::haversineMeters(a.latitude, a.longitude, b.latitude, b.longitude);
}

std::optional<double> SessionSimilarityScorer::routeScore(const std::vector<GeoPoint>& target,
                                                          const std::vector<GeoPoint>& candidate) const {
  if (target.empty() || candidate.empty()) return std::nullopt;
  const auto from = thinRoute(target, kScoredRoutePoints);
  const auto to = thinRoute(candidate, kScoredRoutePoints);
  double total = 0;
  size_t counted = 0;
  for (const auto& p : from) {
    double nearest = std::numeric_limits<double>::infinity();
    for (const auto& q : to) {
      const double d = distance_.calculate(p, q);
      if (d < nearest) nearest = d;  // a NaN never wins
    }
    if (std::isfinite(nearest)) {
      total += nearest;
      ++counted;
    }
  }
  if (counted == 0) return 0.0;
  return std::exp(-(total / static_cast<double>(counted)) / kScoredRouteScaleMeters);
}

SessionSimilarityScore SessionSimilarityScorer::calculateSimilarity(const TrainingSession& target,
                                                                    const TrainingSession& candidate) const {
  SessionSimilarityScore s;
  s.typeWeight = weights_.typeWeight;
  s.durationWeight = weights_.durationWeight;
  s.distanceWeight = weights_.distanceWeight;
  s.hrWeight = weights_.hrWeight;
  s.routeWeight = weights_.routeWeight;

  s.typeScore = typeScore(target.type, candidate.type);
  s.durationScore = closeness(durationSeconds(target), durationSeconds(candidate), weights_.durationTolerance);
  s.distanceScore = closeness(target.totalDistance, candidate.totalDistance, weights_.distanceTolerance);
  s.hrScore = target.hrAverage <= 0 || candidate.hrAverage <= 0
                  ? 0.5
                  : closeness(static_cast<double>(target.hrAverage), static_cast<double>(candidate.hrAverage),
                              weights_.hrTolerance);
  const auto route = routeScore(sessionRoutePoints(target), sessionRoutePoints(candidate));
  s.hasRouteData = route.has_value();
  s.routeScore = route.value_or(0.0);

  double weighted = s.typeWeight * s.typeScore + s.durationWeight * s.durationScore +
                    s.distanceWeight * s.distanceScore + s.hrWeight * s.hrScore;
  double divisor = s.typeWeight + s.durationWeight + s.distanceWeight + s.hrWeight;
  if (route) {
    weighted += s.routeWeight * s.routeScore;
    divisor += s.routeWeight;
  }
  s.overallScore = weighted / divisor;
  return s;
}

}  // namespace kestrun
