#pragma once
// Judgements on efficiency: the trend of a sport's factor (first half of the days against the second),
// up to three recommendations with fixed texts, and the thinning and labels of the drift chart.
#include <string>
#include <vector>

#include "core/features/training/analytics/efficiency_calculator.h"

namespace kestrun::analytics {

struct EfficiencyTrendPoint {
  DateTime date;
  double value = 0;
};

enum class EfficiencyTrendDirection { improving, declining, stable, insufficientData };

struct EfficiencyTrendAnalysis {
  EfficiencyTrendDirection direction = EfficiencyTrendDirection::insufficientData;
  double changePercent = 0;
  bool operator==(const EfficiencyTrendAnalysis&) const = default;
};

enum class EfficiencyRecommendationType { breakthrough, declineWarning, decouplingAlert };

struct EfficiencyRecommendation {
  EfficiencyRecommendationType type;
  std::string title;
  std::string message;
};

class EfficiencyTrendAnalyzer {
 public:
  static constexpr size_t kMinimumPoints = 5;
  static constexpr double kTrendPercent = 10;
  // `isCycling`: a higher factor is better (power per beat); otherwise lower is better (pace per beat).
  EfficiencyTrendAnalysis analyzeTrend(std::vector<EfficiencyTrendPoint> points, bool isCycling) const;
};

class EfficiencyRecommendationGenerator {
 public:
  std::vector<EfficiencyRecommendation> generate(std::optional<double> decouplingPercent,
                                                 const EfficiencyTrendAnalysis& trend) const;
};

// At most about 100 points of a long drift series, always ending with its last point.
std::vector<DrSeilerDataPoint> thinDrSeilerSeries(const std::vector<DrSeilerDataPoint>& points);
// "2:05" for "125"; empty for text that is not a number.
std::string elapsedTimeLabel(const std::string& secondsText);

}  // namespace kestrun::analytics
