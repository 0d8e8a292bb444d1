#pragma once
// Pure scoring of one day's readiness: factor tables, the weighted combination, the level's advice and the
// insight sentences. Stateless; every operation is a function of its arguments.
#include <optional>
#include <string>
#include <vector>

#include "core/features/wellness/readiness/models/readiness_models.h"

namespace kestrun {

class ReadinessCalculator {
 public:
  ReadinessCalculator() = delete;

  static constexpr int kShortSleepSeconds = 25'200;  // 7 hours

  // The sleep score, times 0.9 for a night under 7 hours, truncated and clamped to 0..100; absent without a
  // score or without a positive duration.
  static std::optional<int> scoreSleep(std::optional<int> sleepScore, std::optional<int> durationSeconds);
  // By z = (hrv - mean) / sd: 0 and up 100, from -1 80, from -2 60, below 40; 50 when sd is exactly 0.
  static std::optional<int> scoreHrv(std::optional<int> hrv, const ReadinessBaselines& baselines);
  // By the rise over the mean: none 100, up to 3 bpm 85, up to 5 bpm 70, more 50.
  static std::optional<int> scoreRestingHr(std::optional<int> restingHr, const ReadinessBaselines& baselines);
  // 5..20 100, above 20 or 0..5 80, -10..0 65, -20..-10 50, below 35.
  static std::optional<int> scoreTsb(std::optional<double> tsb);

  // Weights sleep 0.3, HRV 0.3, resting HR 0.2, TSB 0.2, re-normalised over the factors present; the score
  // rounded half away from zero; without any factor 50 with confidence 0.
  static ReadinessCombineResult combine(const ReadinessFactors& factors);
  static std::string recommendation(ReadinessLevel level);

  // HRV below baseline, short sleep, training fatigue, resting HR up: each that applies adds a sentence.
  static std::vector<std::string> generateInsights(std::optional<int> hrv, std::optional<int> restingHr,
                                                   std::optional<int> sleepDurationSeconds, std::optional<double> tsb,
                                                   double hrvMean, double hrvStdDev, double restingHrMean);
};

// The whole score of `day` from its inputs and baselines.
ReadinessScore readinessFromBundle(const ReadinessInputBundle& bundle, const DateTime& day);

}  // namespace kestrun
