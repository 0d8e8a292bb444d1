#include "core/features/training/analytics/optimal_zone.h"

#include <algorithm>

namespace kestrun::analytics {

std::string OptimalZoneResult::zoneLabel() const {
  return std::to_string(zoneMinBpm) + "\u2013" + std::to_string(zoneMaxBpm) + " bpm";
}

ConfidenceLevel confidenceLevel(double confidence) {
  if (confidence >= 0.67) return ConfidenceLevel::high;
  if (confidence >= 0.34) return ConfidenceLevel::medium;
  return ConfidenceLevel::low;
}

std::string_view confidenceLevelLabel(ConfidenceLevel level) {
  switch (level) {
    case ConfidenceLevel::high: return "High";
    case ConfidenceLevel::medium: return "Medium";
    case ConfidenceLevel::low: return "Low";
  }
  return "Low";
}

std::optional<OptimalZoneResult> chooseOptimalZone(const std::vector<HrBandRow>& bands) {
  const HrBandRow* best = nullptr;
  auto better = [](const HrBandRow& a, const HrBandRow& b) {
    if (a.avgPaceFactor.has_value() != b.avgPaceFactor.has_value()) return a.avgPaceFactor.has_value();
    if (a.avgPaceFactor && *a.avgPaceFactor != *b.avgPaceFactor) return *a.avgPaceFactor < *b.avgPaceFactor;
    if (a.avgPowerFactor.has_value() != b.avgPowerFactor.has_value()) return a.avgPowerFactor.has_value();
    if (a.avgPowerFactor && *a.avgPowerFactor != *b.avgPowerFactor) return *a.avgPowerFactor > *b.avgPowerFactor;
    return false;
  };
  for (const HrBandRow& band : bands) {
    if (band.dataPointCount < kOptimalZoneMinimumSessions) continue;
    if (!best || better(band, *best)) best = &band;
  }
  if (!best) return std::nullopt;
  return OptimalZoneResult{best->zoneMinBpm, best->zoneMaxBpm, best->dataPointCount,
                           std::clamp(best->dataPointCount / kOptimalZoneFullConfidenceSessions, 0.0, 1.0)};
}

std::vector<ZoneDataPoint> zoneDistribution(const std::vector<HrBandRow>& bands,
                                            std::optional<int> optimalZoneMinBpm) {
  std::vector<ZoneDataPoint> out;
  for (const HrBandRow& band : bands) {
    if (band.dataPointCount < kOptimalZoneMinimumSessions) continue;
    out.push_back({band.zoneMinBpm, band.zoneMaxBpm, band.avgPaceFactor, band.avgPowerFactor, band.dataPointCount,
                   optimalZoneMinBpm && *optimalZoneMinBpm == band.zoneMinBpm});
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const ZoneDataPoint& a, const ZoneDataPoint& b) { return a.zoneMinBpm < b.zoneMinBpm; });
  return out;
}

std::string sportLikePattern(const std::string& sport) {
  std::string pattern = "%";
  for (char c : sport) {
    if (c == '%' || c == '_' || c == '\\') pattern.push_back('\\');
    pattern.push_back(c);
  }
  pattern.push_back('%');
  return pattern;
}

}  // namespace kestrun::analytics
