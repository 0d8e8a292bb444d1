#include "core/features/wellness/readiness/readiness_calculator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

namespace kestrun {

std::optional<int> ReadinessCalculator::scoreSleep(std::optional<int> sleepScore, std::optional<int> durationSeconds) {
  if (!sleepScore || !durationSeconds || *durationSeconds <= 0) return std::nullopt;
  double score = *sleepScore;
  if (*durationSeconds < kShortSleepSeconds) score *= 0.9;
  return std::clamp(static_cast<int>(std::trunc(score)), 0, 100);
}

std::optional<int> ReadinessCalculator::scoreHrv(std::optional<int> hrv, const ReadinessBaselines& baselines) {
  if (!hrv) return std::nullopt;
  if (baselines.hrvStdDev == 0) return 50;
  const double z = (*hrv - baselines.hrvMean) / baselines.hrvStdDev;
  if (z >= 0) return 100;
  if (z >= -1) return 80;
  if (z >= -2) return 60;
  return 40;
}

std::optional<int> ReadinessCalculator::scoreRestingHr(std::optional<int> restingHr,
                                                       const ReadinessBaselines& baselines) {
  if (!restingHr) return std::nullopt;
  const double diff = *restingHr - baselines.restingHrMean;
  if (diff <= 0) return 100;
  if (diff <= 3) return 85;
  if (diff <= 5) return 70;
  return 50;
}

std::optional<int> ReadinessCalculator::scoreTsb(std::optional<double> tsb) {
  if (!tsb) return std::nullopt;
  const double t = *tsb;
  if (t >= 5 && t <= 20) return 100;
  if (t > 20) return 80;
  if (t >= 0) return 80;
  if (t >= -10) return 65;
  if (t >= -20) return 50;
  return 35;
}

ReadinessCombineResult ReadinessCalculator::combine(const ReadinessFactors& factors) {
  const std::array<std::pair<std::optional<int>, double>, 4> weighted = {
      {{factors.sleep, 0.3}, {factors.hrv, 0.3}, {factors.restingHr, 0.2}, {factors.tsb, 0.2}}};
  double sum = 0;
  double weights = 0;
  int present = 0;
  for (const auto& [factor, weight] : weighted) {
    if (!factor) continue;
    sum += weight * *factor;
    weights += weight;
    ++present;
  }
  if (present == 0) return {50, 0.0};
  return {static_cast<int>(std::round(sum / weights)), present / 4.0};
}

std::string ReadinessCalculator::recommendation(ReadinessLevel level) {
  switch (level) {
    case ReadinessLevel::optimal:
      return "Go full training load. Good day for high-intensity work.";
    case ReadinessLevel::good:
      return "Moderate training recommended. Consider 70\u201380% intensity.";
    case ReadinessLevel::reduced:
      return "Easy or recovery session only. Avoid high intensity.";
    case ReadinessLevel::poor:
      return "Rest day recommended. Let your body recover fully.";
  }
  return {};
}

std::vector<std::string> ReadinessCalculator::generateInsights(std::optional<int> hrv, std::optional<int> restingHr,
                                                               std::optional<int> sleepDurationSeconds,
                                                               std::optional<double> tsb, double hrvMean,
                                                               double hrvStdDev, double restingHrMean) {
  std::vector<std::string> insights;
  if (hrv && *hrv > 0 && hrvStdDev > 0 && (*hrv - hrvMean) / hrvStdDev < -1) {
    const auto percent = static_cast<long long>(std::round((hrvMean - *hrv) / hrvMean * 100));
    insights.push_back("HRV is " + std::to_string(percent) + "% below your baseline, may indicate fatigue");
  }
  if (sleepDurationSeconds && *sleepDurationSeconds > 0 && *sleepDurationSeconds < kShortSleepSeconds) {
    char hours[32];
    std::snprintf(hours, sizeof hours, "%.1f", *sleepDurationSeconds / 3600.0);
    insights.push_back(std::string("Short sleep detected (") + hours + "h), consider extra recovery");
  }
  if (tsb && *tsb < -15) {
    insights.push_back("Training fatigue is high (TSB " + std::to_string(static_cast<long long>(std::round(*tsb))) +
                       "), accumulated training stress");
  }
  if (restingHr && *restingHr > 0 && *restingHr - restingHrMean > 5) {
    insights.push_back("Resting HR is " +
                       std::to_string(static_cast<long long>(std::round(*restingHr - restingHrMean))) +
                       " bpm above baseline, monitor closely");
  }
  return insights;
}

ReadinessScore readinessFromBundle(const ReadinessInputBundle& bundle, const DateTime& day) {
  const auto& in = bundle.today;
  const auto& base = bundle.baselines;
  ReadinessScore out;
  out.date = day;
  out.factors.sleep = ReadinessCalculator::scoreSleep(in.sleepScore, in.sleepDurationSeconds);
  out.factors.hrv = ReadinessCalculator::scoreHrv(in.hrv, base);
  out.factors.restingHr = ReadinessCalculator::scoreRestingHr(in.restingHr, base);
  out.factors.tsb = ReadinessCalculator::scoreTsb(in.tsb);
  const auto combined = ReadinessCalculator::combine(out.factors);
  out.score = combined.score;
  out.confidence = combined.confidence;
  out.level = readinessLevelForScore(out.score);
  out.recommendation = ReadinessCalculator::recommendation(out.level);
  out.insights = ReadinessCalculator::generateInsights(in.hrv, in.restingHr, in.sleepDurationSeconds, in.tsb,
                                                       base.hrvMean, base.hrvStdDev, base.restingHrMean);
  return out;
}

}  // namespace kestrun
