#pragma once
// How alike two sessions are: five per-factor scores (sport type, duration, distance, average heart rate,
// route) blended by fixed weights.
#include <string>
#include <vector>

#include "core/features/training/model/training_session.h"
#include "core/kernel/json.h"

namespace kestrun {

struct SimilarityWeights {
  double typeWeight = 2.0;
  double durationWeight = 1.0;
  double distanceWeight = 1.5;
  double hrWeight = 0.5;
  double routeWeight = 1.5;
  // Fractions of the target's value beyond which a factor scores 0.
  double durationTolerance = 0.3;
  double distanceTolerance = 0.2;
  double hrTolerance = 0.2;
};

struct SessionSimilarityScore {
  double overallScore = 0;
  double typeScore = 0;
  double durationScore = 0;
  double distanceScore = 0;
  double hrScore = 0;
  double routeScore = 0;  // 0 when there is no route to compare
  bool hasRouteData = false;
  double typeWeight = 0;
  double durationWeight = 0;
  double distanceWeight = 0;
  double hrWeight = 0;
  double routeWeight = 0;

  Json toMap() const;
  std::string toString() const;
  bool operator==(const SessionSimilarityScore&) const = default;
};

class HaversineDistanceCalculator {
 public:
  // Great-circle metres between two points on a sphere of radius 6,371,000 m.
  double calculate(const GeoPoint& a, const GeoPoint& b) const;
};

class SessionSimilarityScorer {
 public:
  explicit SessionSimilarityScorer(SimilarityWeights weights = {}) : weights_(weights) {}

  // Scores `candidate` against `target`; the target's values are the reference of every ratio.
  SessionSimilarityScore calculateSimilarity(const TrainingSession& target, const TrainingSession& candidate) const;

  // e^(−m ÷ 1000) for m the mean gap in metres from each thinned target point to its nearest thinned
  // candidate point; none when either route is empty.
  std::optional<double> routeScore(const std::vector<GeoPoint>& target, const std::vector<GeoPoint>& candidate) const;

  const SimilarityWeights& weights() const { return weights_; }

 private:
  SimilarityWeights weights_;
  HaversineDistanceCalculator distance_;
};

}  // namespace kestrun
