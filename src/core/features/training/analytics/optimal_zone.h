#pragma once
// The optimal heart-rate zone: the 10-bpm band of session average heart rate in which the stored
// sessions of a sport were most efficient. The band rows come from the relational store
// (stores/efficiency_zone_analyzer.h); choosing among them is pure.
#include <optional>
#include <string>
#include <vector>

namespace kestrun::analytics {

inline constexpr int kOptimalZoneBandWidth = 10;
inline constexpr int kOptimalZoneMinimumSessions = 5;
inline constexpr double kOptimalZoneFullConfidenceSessions = 30;

struct HrBandRow {
  int zoneMinBpm = 0;
  int zoneMaxBpm = 0;
  std::optional<double> avgPaceFactor;
  std::optional<double> avgPowerFactor;
  int dataPointCount = 0;
};

struct OptimalZoneResult {
  int zoneMinBpm = 0;
  int zoneMaxBpm = 0;
  int dataPointCount = 0;
  double confidence = 0;
  bool operator==(const OptimalZoneResult&) const = default;
  std::string zoneLabel() const;  // "140–150 bpm"
};

struct ZoneDataPoint {
  int zoneMinBpm = 0;
  int zoneMaxBpm = 0;
  std::optional<double> avgPaceFactor;
  std::optional<double> avgPowerFactor;
  int sessionCount = 0;
  bool isOptimal = false;
  bool operator==(const ZoneDataPoint&) const = default;
};

struct ZoneComparisonResult {
  std::optional<OptimalZoneResult> allTime;
  std::optional<OptimalZoneResult> recent;
};

enum class ConfidenceLevel { low, medium, high };
ConfidenceLevel confidenceLevel(double confidence);
std::string_view confidenceLevelLabel(ConfidenceLevel level);  // "Low", "Medium", "High"

// Lowest pace factor first (bands with one before bands without), then highest power factor.
std::optional<OptimalZoneResult> chooseOptimalZone(const std::vector<HrBandRow>& bands);
std::vector<ZoneDataPoint> zoneDistribution(const std::vector<HrBandRow>& bands, std::optional<int> optimalZoneMinBpm);

// The LIKE pattern matching the sport text anywhere, with "%", "_" and the escape character escaped so the
// text is matched literally (use with ESCAPE '\').
std::string sportLikePattern(const std::string& sport);

}  // namespace kestrun::analytics
