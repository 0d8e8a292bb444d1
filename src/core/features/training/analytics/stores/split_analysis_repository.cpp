#include "core/features/training/analytics/stores/split_analysis_repository.h"

#include <set>

#include "core/data/database/tables/sql_lists.h"
#include "core/data/duckdb/abstract_duckdb_service.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun::analytics {

namespace {

// Halves split the sample count: a sample is in the first half when its number is at most total / 2.
std::string splitQuery(size_t idCount) {
  return R"sql(
WITH numbered AS (
  SELECT m.sqlite_session_id AS session_id, s.timestamp AS ts, s.speed AS speed,
         CASE WHEN ROW_NUMBER() OVER (PARTITION BY s.duckdb_session_id ORDER BY s.timestamp)
                   <= COUNT(*) OVER (PARTITION BY s.duckdb_session_id) / 2.0
              THEN 1 ELSE 2 END AS half
  FROM training_samples s
  JOIN session_mapping m ON m.duckdb_session_id = s.duckdb_session_id
  WHERE m.sqlite_session_id IN )sql" +
         placeholders(idCount) + R"sql(
), halves AS (
  SELECT session_id, half,
         (epoch_ms(MAX(ts)) - epoch_ms(MIN(ts))) / 1000.0 AS duration_seconds,
         AVG(speed) AS avg_speed
  FROM numbered
  GROUP BY session_id, half
)
SELECT f.session_id, f.duration_seconds, l.duration_seconds, f.avg_speed, l.avg_speed
FROM halves f
JOIN halves l ON l.session_id = f.session_id AND l.half = 2
WHERE f.half = 1)sql";
}

}  // namespace

std::map<std::string, SplitAnalysis> SplitAnalysisRepository::query(const std::vector<std::string>& distinctIds) {
  std::vector<DuckDbValue> params(distinctIds.begin(), distinctIds.end());
  const std::string sql = splitQuery(distinctIds.size());
  std::map<std::string, SplitAnalysis> out;
  store_.executeWithConnection([&](DuckDbConnection& connection) {
    connection.forEachRow(sql, params, [&](const DuckDbRow& row) {
      const std::optional<std::string> id = row.text(0);
      if (!id) return;
      if (auto split = splitAnalysisFromHalves(*id, row.real(3), row.real(4), row.real(1), row.real(2))) {
        out.emplace(*id, *split);
      }
    });
  });
  return out;
}

std::map<std::string, SplitAnalysis> SplitAnalysisRepository::getSplitsForSessions(
    const std::vector<std::string>& sessionIds) {
  if (sessionIds.empty() || !store_.isInitialized()) return {};
  try {
    std::vector<std::string> distinct;
    std::set<std::string> seen;
    for (const std::string& id : sessionIds) {
      if (seen.insert(id).second) distinct.push_back(id);
    }
    return query(distinct);
  } catch (const std::exception& e) {
    getLogger().error("Failed to get split analysis for sessions", e.what());
    return {};
  }
}

std::optional<SplitAnalysis> SplitAnalysisRepository::getSplitForSession(const std::string& sessionId) {
  if (!store_.isInitialized()) return std::nullopt;
  try {
    auto splits = query({sessionId});
    auto it = splits.find(sessionId);
    if (it == splits.end()) return std::nullopt;
    return it->second;
  } catch (const std::exception& e) {
    getLogger().error("Failed to get split analysis for session " + sessionId, e.what());
    return std::nullopt;
  }
}

}  // namespace kestrun::analytics
