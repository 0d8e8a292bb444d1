#include "core/features/training/analytics/efficiency_trend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/common/text.h"

namespace kestrun::analytics {

namespace {
double mean(std::vector<EfficiencyTrendPoint>::const_iterator begin,
            std::vector<EfficiencyTrendPoint>::const_iterator end) {
  double sum = 0;
  for (auto it = begin; it != end; ++it) sum += it->value;
  return sum / static_cast<double>(end - begin);
}
}  // namespace

EfficiencyTrendAnalysis EfficiencyTrendAnalyzer::analyzeTrend(std::vector<EfficiencyTrendPoint> points,
                                                              bool isCycling) const {
  if (points.size() < kMinimumPoints) return {EfficiencyTrendDirection::insufficientData, 0};
  std::stable_sort(points.begin(), points.end(),
                   [](const EfficiencyTrendPoint& a, const EfficiencyTrendPoint& b) { return a.date < b.date; });
  const auto half = static_cast<std::ptrdiff_t>(points.size() / 2);
  const double m1 = mean(points.begin(), points.begin() + half);
  if (m1 == 0) return {EfficiencyTrendDirection::stable, 0};
  const double m2 = mean(points.begin() + half, points.end());
  const double change = (m2 - m1) / m1 * 100;
  EfficiencyTrendDirection direction;
  if (change == 0 || std::fabs(change) < kTrendPercent) {
    direction = EfficiencyTrendDirection::stable;
  } else if (isCycling) {
    direction = change > 0 ? EfficiencyTrendDirection::improving : EfficiencyTrendDirection::declining;
  } else {
    direction = change >= 0 ? EfficiencyTrendDirection::declining : EfficiencyTrendDirection::improving;
  }
  return {direction, change};
}

std::vector<EfficiencyRecommendation> EfficiencyRecommendationGenerator::generate(
    std::optional<double> decouplingPercent, const EfficiencyTrendAnalysis& trend) const {
  std::vector<EfficiencyRecommendation> out;
  if (trend.direction == EfficiencyTrendDirection::insufficientData) return out;
  const double c = std::fabs(trend.changePercent);
  if (trend.direction == EfficiencyTrendDirection::improving && c > 10) {
    out.push_back({EfficiencyRecommendationType::breakthrough, "Efficiency Breakthrough",
                   "Your efficiency has improved by " + oneDecimal(c) +
                       "% recently. Keep up the current training approach!"});
  }
  if (trend.direction == EfficiencyTrendDirection::declining && c > 15) {
    out.push_back({EfficiencyRecommendationType::declineWarning, "Efficiency Decline",
                   "Your efficiency has dropped by " + oneDecimal(c) +
                       "% recently. Consider more aerobic base work or check for overtraining."});
  }
  if (decouplingPercent && *decouplingPercent > 10) {
    out.push_back({EfficiencyRecommendationType::decouplingAlert, "High Cardiac Drift",
                   "Decoupling of " + oneDecimal(*decouplingPercent) +
                       "% exceeds the 10% threshold. Consider reducing intensity or building more aerobic base."});
  }
  return out;
}

std::vector<DrSeilerDataPoint> thinDrSeilerSeries(const std::vector<DrSeilerDataPoint>& points) {
  if (points.size() <= 100) return points;
  std::vector<DrSeilerDataPoint> kept;
  const double n = static_cast<double>(points.size());
  const double step = n / 100;
  size_t lastIndex = points.size();
  for (double cursor = 0; cursor < n; cursor += step) {
    lastIndex = static_cast<size_t>(std::floor(cursor));
    kept.push_back(points[lastIndex]);
  }
  if (lastIndex != points.size() - 1) kept.push_back(points.back());
  return kept;
}

std::string elapsedTimeLabel(const std::string& secondsText) {
  if (secondsText.empty()) return "";
  char* end = nullptr;
  const double s = std::strtod(secondsText.c_str(), &end);
  if (end == secondsText.c_str() || *end != '\0' || !std::isfinite(s)) return "";
  const long long minutes = static_cast<long long>(std::floor(s / 60));
  const long long seconds = static_cast<long long>(std::floor(std::fmod(s, 60)));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%lld:%02lld", minutes, seconds);
  return buf;
}

}  // namespace kestrun::analytics
