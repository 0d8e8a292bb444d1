#pragma once
// Race detection over standard distances, Riegel predictions (exponent 1.06), the best prediction from
// other results, and an approximate age grading (not the official WMA tables).
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "core/features/training/analytics/race_result.h"

namespace kestrun::analytics {

struct StandardRaceDistance {
  std::string_view label;
  double meters;
  bool operator==(const StandardRaceDistance&) const = default;
};

inline constexpr std::array<StandardRaceDistance, 5> kRaceDetectionDistances{{
    {"5K", 5000}, {"10K", 10000}, {"10 mi", 16093.44}, {"Half", 21097.5}, {"Marathon", 42195}}};
inline constexpr std::array<StandardRaceDistance, 6> kRacePredictionDistances{{
    {"1 mi", 1609.344}, {"5K", 5000}, {"10K", 10000}, {"10 mi", 16093.44}, {"Half", 21097.5}, {"Marathon", 42195}}};

inline constexpr double kRaceDistanceTolerance = 0.03;
inline constexpr double kRaceHeartRateFraction = 0.9;
inline constexpr double kRiegelExponent = 1.06;

struct RaceDetectionResult {
  StandardRaceDistance distance;
};

struct RacePrediction {
  std::string_view label;
  Duration predictedTime{};
};

struct AgeGradingResult {
  double ageGradePercent = 0;
  Duration ageGradedTime{};
};

struct RaceComparison {
  RaceResult result;
  std::optional<Duration> predictedTime;
  std::optional<Duration> delta;  // actual − predicted
  std::optional<double> ageGradePercent;
  bool beatPrediction() const { return delta && delta->count() < 0; }
};

std::optional<RaceDetectionResult> detectRaceFromSession(std::optional<int> hrAverage, Duration duration,
                                                         int maxHeartRate, double distanceMeters);
Duration riegelPredict(Duration time, double fromMeters, double toMeters);
std::vector<RacePrediction> predictStandardRaces(Duration time, double distanceMeters);
std::optional<Duration> predictRaceTimeFromResults(const std::vector<RaceResult>& results,
                                                   std::string_view excludeId, double targetMeters);
RaceComparison buildRaceComparison(std::optional<int> age, bool isFemale, std::optional<Duration> predictedTime,
                                   const RaceResult& result);
double approximateAgeFactor(double age);
std::optional<AgeGradingResult> approximateAgeGrading(double age, bool isFemale, Duration time,
                                                      double distanceMeters);

}  // namespace kestrun::analytics
