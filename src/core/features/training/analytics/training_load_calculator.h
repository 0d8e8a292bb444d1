#pragma once
// Effort scores of a lap as cumulative series: TSS from power (cycling), rTSS from pace (running with a
// threshold pace), TRIMP from heart rate (anything else). Every interval counts with its real length, so
// data recorded faster than once a second is scored in full.
#include <optional>
#include <span>
#include <string_view>

#include "core/features/training/analytics/sample_series.h"

namespace kestrun::analytics {

// Banister TRIMP weighting: k · x · e^(y·x) per minute.
struct TrimpCoefficients {
  double k;
  double y;
  static constexpr TrimpCoefficients male() { return {0.64, 1.92}; }
  static constexpr TrimpCoefficients female() { return {1.09, 1.67}; }
  static constexpr TrimpCoefficients other() { return {0.865, 1.795}; }
};

inline constexpr int kDefaultFtpWatts = 200;
inline constexpr int kDefaultRestingHeartRate = 60;
inline constexpr int kDefaultMaxHeartRate = 190;

// The athlete-settings values the scores read.
struct EffortSettings {
  int ftp = 250;
  std::optional<int> ftpa;  // threshold pace, s/km
  int maxHeartRate = 180;
  std::optional<int> restingHeartRate;
  TrimpCoefficients trimp = TrimpCoefficients::male();
};

// One lap's inputs. Series need not be sorted.
struct EffortLap {
  std::string_view type;
  Duration duration{};
  std::span<const TimedValue> heartRate;
  std::span<const TimedValue> power;
  std::span<const TimedValue> pace;  // s/km
};

class TrainingLoadCalculator {
 public:
  static TimedSeries calculateTSS(std::span<const TimedValue> power, int ftp, Duration lapDuration);
  static TimedSeries calculateRSS(std::span<const TimedValue> pace, std::optional<int> ftpa, Duration lapDuration);
  static TimedSeries calculateTRIMP(std::span<const TimedValue> heartRate, int maxHeartRate,
                                    std::optional<int> restingHeartRate, TrimpCoefficients coefficients);
  static TimedSeries calculateEffortForLap(const EffortLap& lap, const EffortSettings& settings);

  // Normalised value of a series given in any order; none when too short.
  static std::optional<double> calculateNormalizedPowerPublic(std::span<const TimedValue> series);

  // Sum of the last values of the given lap series; empty series add nothing.
  static double totalEffort(std::span<const TimedSeries> lapSeries);
};

}  // namespace kestrun::analytics
