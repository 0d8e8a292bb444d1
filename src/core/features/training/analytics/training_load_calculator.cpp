#include "core/features/training/analytics/training_load_calculator.h"

#include <algorithm>
#include <cmath>

#include "core/features/training/analytics/normalized_power.h"
#include "core/common/numeric_helpers.h"

namespace kestrun::analytics {

namespace {

TimedSeries sortedCopy(std::span<const TimedValue> series) {
  return sortedByTime(TimedSeries(series.begin(), series.end()));
}

// Spreads `total` over the intervals in proportion to their length against the lap duration.
TimedSeries spreadOverIntervals(const TimedSeries& sorted, double total, double lapSeconds) {
  TimedSeries out;
  out.reserve(sorted.size() - 1);
  double running = 0;
  for (size_t i = 0; i + 1 < sorted.size(); ++i) {
    running += secondsBetween(sorted[i].time, sorted[i + 1].time) / lapSeconds * total;
    out.push_back({sorted[i].time, running});
  }
  return out;
}

// TSS and rTSS share the form: D · N · IF / (T · 3600) · 100 with IF = N / T.
TimedSeries thresholdScore(const TimedSeries& sorted, double threshold, Duration lapDuration) {
  const std::optional<double> normalized = calculateNormalizedPower(sorted);
  if (!normalized || *normalized == 0) return {};
  const double lapSeconds = wholeSeconds(lapDuration);
  if (lapSeconds == 0) return {};
  const double intensity = *normalized / threshold;
  const double total = (lapSeconds * *normalized * intensity) / (threshold * 3600) * 100;
  return spreadOverIntervals(sorted, total, lapSeconds);
}

}  // namespace

TimedSeries TrainingLoadCalculator::calculateTSS(std::span<const TimedValue> power, int ftp, Duration lapDuration) {
  if (power.empty()) return {};
  if (ftp < 1) ftp = kDefaultFtpWatts;
  const TimedSeries sorted = sortedCopy(power);
  if (sorted.size() < 2) return {};
  return thresholdScore(sorted, ftp, lapDuration);
}

TimedSeries TrainingLoadCalculator::calculateRSS(std::span<const TimedValue> pace, std::optional<int> ftpa,
                                                 Duration lapDuration) {
  if (pace.empty() || !ftpa || *ftpa < 1) return {};
  TimedSeries speed = sortedCopy(pace);
  if (speed.size() < 2) return {};
  // A pace that is not positive cannot come from movement; it counts as standing still rather than as an
  // infinite speed that would poison every load built on this score.
  for (TimedValue& s : speed) s.value = s.value > 0 && std::isfinite(s.value) ? 1000.0 / s.value : 0.0;
  return thresholdScore(speed, 1000.0 / *ftpa, lapDuration);
}

TimedSeries TrainingLoadCalculator::calculateTRIMP(std::span<const TimedValue> heartRate, int maxHeartRate,
                                                   std::optional<int> restingHeartRate,
                                                   TrimpCoefficients coefficients) {
  if (heartRate.empty()) return {};
  const double resting = restingHeartRate && *restingHeartRate > 0 ? *restingHeartRate : kDefaultRestingHeartRate;
  const double maximum = maxHeartRate >= 1 ? maxHeartRate : kDefaultMaxHeartRate;
  const double reserve = maximum - resting;
  if (reserve <= 0) return {};
  const TimedSeries sorted = sortedCopy(heartRate);
  if (sorted.size() < 2) return {};
  TimedSeries out;
  out.reserve(sorted.size() - 1);
  double running = 0;
  for (size_t i = 0; i + 1 < sorted.size(); ++i) {
    const double x = std::clamp((sorted[i].value - resting) / reserve, 0.0, 1.0);
    const double minutes = secondsBetween(sorted[i].time, sorted[i + 1].time) / 60.0;
    running += minutes * x * coefficients.k * std::exp(coefficients.y * x);
    out.push_back({sorted[i].time, running});
  }
  return out;
}

TimedSeries TrainingLoadCalculator::calculateEffortForLap(const EffortLap& lap, const EffortSettings& settings) {
  if (!lap.power.empty() && SportClassifier::isCyclingType(lap.type)) {
    TimedSeries tss = calculateTSS(lap.power, settings.ftp, lap.duration);
    if (!tss.empty()) return tss;
  }
  if (!lap.pace.empty() && SportClassifier::isRunningType(lap.type)) {
    TimedSeries rss = calculateRSS(lap.pace, settings.ftpa, lap.duration);
    if (!rss.empty()) return rss;
  }
  if (!lap.heartRate.empty()) {
    return calculateTRIMP(lap.heartRate, settings.maxHeartRate, settings.restingHeartRate, settings.trimp);
  }
  return {};
}

std::optional<double> TrainingLoadCalculator::calculateNormalizedPowerPublic(std::span<const TimedValue> series) {
  return calculateNormalizedPower(sortedCopy(series));
}

double TrainingLoadCalculator::totalEffort(std::span<const TimedSeries> lapSeries) {
  double total = 0;
  for (const TimedSeries& s : lapSeries) {
    if (!s.empty()) total += s.back().value;
  }
  return total;
}

}  // namespace kestrun::analytics
