#include "core/features/training/analytics/race_prediction.h"

#include <algorithm>
#include <cmath>

namespace kestrun::analytics {

std::string_view raceResultSourceName(RaceResultSource source) {
  return source == RaceResultSource::autoDetected ? "autoDetected" : "manual";
}

namespace {
int64_t milliseconds(Duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }
}  // namespace

std::optional<RaceDetectionResult> detectRaceFromSession(std::optional<int> hrAverage, Duration duration,
                                                         int maxHeartRate, double distanceMeters) {
  if (!(distanceMeters > 0) || duration.count() <= 0) return std::nullopt;
  const StandardRaceDistance* match = nullptr;
  for (const StandardRaceDistance& d : kRaceDetectionDistances) {
    if (std::fabs(distanceMeters - d.meters) / d.meters <= kRaceDistanceTolerance) {
      match = &d;
      break;
    }
  }
  if (!match) return std::nullopt;
  if (hrAverage && maxHeartRate > 0 &&
      static_cast<double>(*hrAverage) / maxHeartRate < kRaceHeartRateFraction) {
    return std::nullopt;
  }
  return RaceDetectionResult{*match};
}

Duration riegelPredict(Duration time, double fromMeters, double toMeters) {
  if (fromMeters <= 0 || toMeters <= 0 || time.count() <= 0) return Duration::zero();
  const double ratio = toMeters / fromMeters;
  const double factor = ratio == 1 ? 1 : std::pow(ratio, kRiegelExponent);
  const double predictedMs = std::round(static_cast<double>(milliseconds(time)) / 1000 * factor * 1000);
  return std::chrono::milliseconds(static_cast<int64_t>(predictedMs));
}

std::vector<RacePrediction> predictStandardRaces(Duration time, double distanceMeters) {
  std::vector<RacePrediction> out;
  if (distanceMeters <= 0 || time.count() <= 0) return out;
  for (const StandardRaceDistance& d : kRacePredictionDistances) {
    out.push_back({d.label, riegelPredict(time, distanceMeters, d.meters)});
  }
  return out;
}

std::optional<Duration> predictRaceTimeFromResults(const std::vector<RaceResult>& results,
                                                   std::string_view excludeId, double targetMeters) {
  std::optional<Duration> best;
  for (const RaceResult& r : results) {
    if (r.id == excludeId || r.distanceMeters <= 0 || r.time.count() <= 0) continue;
    const Duration predicted = riegelPredict(r.time, r.distanceMeters, targetMeters);
    if (predicted.count() > 0 && (!best || predicted < *best)) best = predicted;
  }
  return best;
}

RaceComparison buildRaceComparison(std::optional<int> age, bool isFemale, std::optional<Duration> predictedTime,
                                   const RaceResult& result) {
  RaceComparison c;
  c.result = result;
  c.predictedTime = predictedTime;
  if (predictedTime && predictedTime->count() > 0) c.delta = result.time - *predictedTime;
  if (age) {
    if (auto grading = approximateAgeGrading(*age, isFemale, result.time, result.distanceMeters)) {
      c.ageGradePercent = grading->ageGradePercent;
    }
  }
  return c;
}

double approximateAgeFactor(double age) {
  if (age <= 35) return 1.0;
  return std::clamp(1 - (age - 35) * 0.007, 0.5, 1.0);
}

std::optional<AgeGradingResult> approximateAgeGrading(double age, bool isFemale, Duration time,
                                                      double distanceMeters) {
  if (!(distanceMeters > 0) || time.count() <= 0 || !(age > 0)) return std::nullopt;
  const double seconds = static_cast<double>(milliseconds(time)) / 1000;
  const double factor = approximateAgeFactor(age);
  AgeGradingResult r;
  r.ageGradedTime = std::chrono::milliseconds(static_cast<int64_t>(std::round(seconds * factor * 1000)));
  const double scale = distanceMeters == 10000 ? 1 : std::pow(distanceMeters / 10000, kRiegelExponent);
  const double reference = (isFemale ? 1773.0 : 1571.0) * scale;
  r.ageGradePercent = reference / (seconds * factor) * 100;
  return r;
}

}  // namespace kestrun::analytics
