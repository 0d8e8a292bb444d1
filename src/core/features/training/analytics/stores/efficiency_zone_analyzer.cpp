#include "core/features/training/analytics/stores/efficiency_zone_analyzer.h"

#include <nlohmann/json.hpp>

#include "core/data/database/kestrun_database.h"
#include "core/data/database/sqlite/pooled_database.h"
#include "core/kernel/service_container.h"
#include "core/kernel/clock.h"

namespace kestrun::analytics {

EfficiencyZoneAnalyzer::EfficiencyZoneAnalyzer(sql::Database& database, const Clock* clock)
    : db_(database), clock_(clock ? *clock : kestrun::clock()) {}

std::vector<HrBandRow> EfficiencyZoneAnalyzer::bandRows(const std::string& sport, std::optional<DateTime> start,
                                                        std::optional<DateTime> end) {
  // The sport text is matched literally anywhere in the type: its wildcards are escaped.
  sql::Args args{sportLikePattern(sport)};
  std::string dateFilter;
  if (start) {
    dateFilter += " AND start_time >= ?";
    args.push_back(sql::toSql(*start));
  }
  if (end) {
    dateFilter += " AND start_time <= ?";
    args.push_back(sql::toSql(*end));
  }
  const std::string query =
      "SELECT CAST(hr_average / 10 AS INTEGER) * 10 AS zone_min_bpm, "
      "CAST(hr_average / 10 AS INTEGER) * 10 + 10 AS zone_max_bpm, "
      "AVG(hr_pace_factor) AS avg_pace_factor, AVG(hr_power_factor) AS avg_power_factor, "
      "COUNT(*) AS data_point_count "
      "FROM training_sessions "
      "WHERE LOWER(type) LIKE LOWER(?) ESCAPE '\\' AND hr_average IS NOT NULL "
      "AND (hr_pace_factor IS NOT NULL OR hr_power_factor IS NOT NULL)" +
      dateFilter +
      " GROUP BY zone_min_bpm HAVING COUNT(*) >= 5 ORDER BY zone_min_bpm ASC";
  std::vector<HrBandRow> out;
  for (const sql::Row& row : db_.select(query, args)) {
    out.push_back({static_cast<int>(row.requireInt("zone_min_bpm")), static_cast<int>(row.requireInt("zone_max_bpm")),
                   row.readReal("avg_pace_factor"), row.readReal("avg_power_factor"),
                   static_cast<int>(row.requireInt("data_point_count"))});
  }
  return out;
}

std::optional<OptimalZoneResult> EfficiencyZoneAnalyzer::getOptimalZone(const std::string& sport,
                                                                        std::optional<DateTime> start,
                                                                        std::optional<DateTime> end) {
  return chooseOptimalZone(bandRows(sport, start, end));
}

std::vector<ZoneDataPoint> EfficiencyZoneAnalyzer::getZoneDistribution(std::optional<int> zoneMinBpm,
                                                                       const std::string& sport) {
  return zoneDistribution(bandRows(sport, std::nullopt, std::nullopt), zoneMinBpm);
}

ZoneComparisonResult EfficiencyZoneAnalyzer::compareRecentVsAllTime(const std::string& sport) {
  const DateTime now = clock_.now();
  ZoneComparisonResult result;
  result.allTime = getOptimalZone(sport);
  result.recent = getOptimalZone(sport, now.subtract(std::chrono::hours(24 * 90)), now);
  return result;
}

std::vector<Json> getOptimalHrZoneForSport(sql::Database& database, const std::string& sport, const DateTime& start,
                                           const DateTime& end) {
  const auto zone = EfficiencyZoneAnalyzer(database).getOptimalZone(sport, start, end);
  if (!zone) return {};
  Json row = Json::object();
  row["date"] = start.toIso8601String();
  row["type"] = sport;
  row["training.kestrun_optimal_hr_zone_min"] = zone->zoneMinBpm;
  row["training.kestrun_optimal_hr_zone_max"] = zone->zoneMaxBpm;
  row["domainType"] = "training";
  return {row};
}

std::vector<Json> getOptimalHrZoneForSport(const std::string& sport, const DateTime& start, const DateTime& end) {
  return getOptimalHrZoneForSport(*ServiceContainer::instance().find<KestrunDatabase>(), sport, start, end);
}

}  // namespace kestrun::analytics
