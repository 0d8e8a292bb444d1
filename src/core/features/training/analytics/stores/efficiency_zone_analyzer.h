#pragma once
// The optimal heart-rate zone of a sport from the stored sessions' efficiency factors, banded by 10 bpm of
// session average heart rate.
#include <optional>
#include <string>
#include <vector>

#include "core/features/training/analytics/optimal_zone.h"
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {
class Clock;
namespace sql {
class Database;
}
}  // namespace kestrun

namespace kestrun::analytics {

class EfficiencyZoneAnalyzer {
 public:
  explicit EfficiencyZoneAnalyzer(sql::Database& database, const Clock* clock = nullptr);

  std::optional<OptimalZoneResult> getOptimalZone(const std::string& sport, std::optional<DateTime> start = std::nullopt,
                                                  std::optional<DateTime> end = std::nullopt);
  std::vector<ZoneDataPoint> getZoneDistribution(std::optional<int> zoneMinBpm, const std::string& sport);
  // All time against the last 90 days.
  ZoneComparisonResult compareRecentVsAllTime(const std::string& sport);

  // Bands with at least five sessions, in ascending band order.
  std::vector<HrBandRow> bandRows(const std::string& sport, std::optional<DateTime> start,
                                  std::optional<DateTime> end);

 private:
  sql::Database& db_;
  const Clock& clock_;
};

// The metric rows for "training.kestrun_optimal_hr_zone_min"/"_max": none, or one row.
std::vector<Json> getOptimalHrZoneForSport(sql::Database& database, const std::string& sport, const DateTime& start,
                                           const DateTime& end);
// The same on the relational store registered in the service container.
std::vector<Json> getOptimalHrZoneForSport(const std::string& sport, const DateTime& start, const DateTime& end);

}  // namespace kestrun::analytics
