#pragma once
// Output per heartbeat: ratio samples matched to the nearest heart rate within 10 s, their mean (the
// efficiency factor), first-half against second-half decoupling, and the "Dr Seiler" drift of %HRmax
// against %FTP over a trailing 60-second mean.
#include <optional>
#include <string_view>
#include <vector>

#include "core/features/training/analytics/sample_series.h"

namespace kestrun::analytics {

struct EfficiencyRatioSample {
  DateTime time;
  double heartRate = 0;
  double output = 0;
  bool operator==(const EfficiencyRatioSample&) const = default;
};

struct EfficiencyDecouplingResult {
  double firstHalfRatio = 0;
  double secondHalfRatio = 0;
  double decouplingPercent = 0;
  bool operator==(const EfficiencyDecouplingResult&) const = default;
};

struct EfficiencyMetrics {
  std::optional<double> hrPaceFactor;
  std::optional<double> hrPowerFactor;
  std::optional<double> decoupling;
  std::optional<double> runningEconomy;
  bool operator==(const EfficiencyMetrics&) const = default;
};

struct DrSeilerDataPoint {
  DateTime time;
  double elapsedSeconds = 0;
  double powerPercentFtp = 0;
  double hrPercentMax = 0;
  bool operator==(const DrSeilerDataPoint&) const = default;
};

struct DrSeilerDecouplingResult {
  std::vector<DrSeilerDataPoint> points;
  double finalPowerPercentFtp = 0;
  double finalHrPercentMax = 0;
  double driftPoints = 0;
};

// A session's series merged over all laps (the first lap's value wins at a shared timestamp).
struct EfficiencySessionSeries {
  std::string_view type;
  TimedSeries heartRate;
  TimedSeries pace;
  TimedSeries speed;
  TimedSeries power;
};

class EfficiencyCalculator {
 public:
  static constexpr int64_t kMaxMatchSeconds = 10;
  static constexpr int kMovingAverageSeconds = 60;

  static std::vector<EfficiencyRatioSample> buildRatioSamples(const TimedSeries& heartRate,
                                                              const TimedSeries& output);
  // Mean output/heart-rate ratio; the same for pace and for power.
  static std::optional<double> calculateHrPaceFactor(const TimedSeries& heartRate, const TimedSeries& output);
  static std::optional<EfficiencyDecouplingResult> calculateDecoupling(const TimedSeries& heartRate,
                                                                       const TimedSeries& output);
  static TimedSeries buildPaceSamplesFromSpeed(const TimedSeries& speed);
  static std::optional<DrSeilerDecouplingResult> calculateDrSeilerDecoupling(const TimedSeries& heartRate,
                                                                             int maxHeartRate,
                                                                             const TimedSeries& power, double ftp);

  // Nearest of `sortedTimes` to `t` within 10 whole seconds; a tie goes to the later time.
  static std::optional<size_t> findNearestTime(const std::vector<DateTime>& sortedTimes, const DateTime& t);
  static std::optional<double> averageRatio(const std::vector<EfficiencyRatioSample>& samples);
  static std::vector<DrSeilerDataPoint> applyMovingAverage(const std::vector<DrSeilerDataPoint>& points,
                                                           int windowSeconds);
};

std::optional<EfficiencyMetrics> computeEfficiencyMetrics(const EfficiencySessionSeries& series);

// Adds the entries of `from` whose time `into` does not hold yet, keeping insertion order.
void mergeFirstWins(TimedSeries& into, const TimedSeries& from);

}  // namespace kestrun::analytics
