#pragma once
// Mean-maximal power over ten fixed durations, per sport key, and the read-side analysis of a curve:
// the two-parameter critical-power fit and the eFTP rule.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/features/training/analytics/sample_series.h"

namespace kestrun::analytics {

inline constexpr std::array<int, 10> kPowerCurveDurations{5, 15, 30, 60, 120, 300, 600, 1200, 1800, 3600};

// "cycling", "running", "rowing" or "other".
std::string normalizePowerCurveSportType(std::string_view sportType);

struct PowerCurvePoint {
  int durationSeconds = 0;
  double avgPowerW = 0;
  std::string sportType;
  DateTime effortStartAt;
  std::string sessionId;
  DateTime sessionStartAt;
  bool operator==(const PowerCurvePoint&) const = default;
};

class PowerCurveMmpCalculator {
 public:
  // Points in ascending duration order, at most one per duration; negative and non-finite values are
  // skipped, zeros count.
  static std::vector<PowerCurvePoint> calculate(const TimedSeries& samples, const std::string& sessionId,
                                                const DateTime& sessionStartAt, const std::string& sportType);
};

struct PowerCurveCpModel {
  double cp = 0;      // W
  double wPrime = 0;  // J
  double predict(double seconds) const { return cp + wPrime / seconds; }
  bool operator==(const PowerCurveCpModel&) const = default;
};

struct PowerCurveSummary {
  std::vector<PowerCurvePoint> points;
  std::optional<PowerCurveCpModel> cpModel;
  std::optional<double> eftp;
  bool operator==(const PowerCurveSummary&) const = default;
};

struct PowerCurveComparisonResult {
  PowerCurveSummary allTime;
  PowerCurveSummary last90Days;
  PowerCurveSummary previousSeason;
};

struct PowerRankingEntry {
  int rank = 0;
  double avgPowerW = 0;
  std::string sessionId;
  DateTime sessionStartAt;
  bool operator==(const PowerRankingEntry&) const = default;
};

class PowerCurveCpModelFitter {
 public:
  // Least squares of power on 1/t over the points from 180 to 1200 s; needs three of them.
  static std::optional<PowerCurveCpModel> fit(const std::vector<PowerCurvePoint>& points);
};

class PowerCurveEftpEstimator {
 public:
  // 95 % of the 20-minute power, else of the model's 20-minute power.
  static std::optional<double> estimate(const std::optional<PowerCurveCpModel>& model,
                                        const std::vector<PowerCurvePoint>& points);
};

// One point per duration: the highest power; within 1e-9 the later session start wins.
std::map<int, PowerCurvePoint> pickBestByDuration(const std::vector<PowerCurvePoint>& rows);

// Points sorted by duration with the fit and eFTP applied.
PowerCurveSummary summarizePowerCurve(std::vector<PowerCurvePoint> points);

}  // namespace kestrun::analytics
