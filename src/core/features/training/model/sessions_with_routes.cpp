#include "core/features/training/model/sessions_with_routes.h"

#include <nlohmann/json.hpp>
#include <set>

#include "core/common/variable_column_map.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/duckdb/abstract_duckdb_service.h"
#include "core/data/filter/row_date_time.h"
#include "core/data/filter/row_map_filter.h"
#include "core/data/database/tables/sql_lists.h"
#include "core/features/tags/sql_tag_repository.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {

namespace {

struct SelectedColumn {
  std::string name;
  ColumnValueType type;
};

std::string lastPart(const std::string& key) {
  const auto dot = key.rfind('.');
  return dot == std::string::npos ? key : key.substr(dot + 1);
}

Json readAs(const sql::Row& row, const std::string& column, ColumnValueType type) {
  switch (type) {
    case ColumnValueType::integer:
      if (auto v = row.readInt(column)) return *v;
      break;
    case ColumnValueType::real:
      if (auto v = row.readReal(column)) return *v;
      break;
    case ColumnValueType::dateTime:
      if (auto v = row.readDateTime(column)) return rowDateTime(*v);
      break;
    case ColumnValueType::boolean:
      if (auto v = row.readBool(column)) return *v;
      break;
    case ColumnValueType::text:
      if (auto v = row.readText(column)) return *v;
      break;
  }
  return nullptr;
}

}  // namespace

std::map<std::string, std::vector<GeoPoint>> fetchPositionsBySession(const std::vector<std::string>& sessionIds) {
  std::map<std::string, std::vector<GeoPoint>> out;
  if (sessionIds.empty()) return out;
  auto service = ServiceContainer::instance().tryFind<AbstractDuckDbService>();
  if (!service || !service->isInitialized()) return out;
  try {
    for (const auto& [id, samples] : getSessionSamplesFromDuckDB(*service, sessionIds, {SampleColumn::position})) {
      if (samples.positionSamples.empty()) continue;
      auto& points = out[id];
      points.reserve(samples.positionSamples.size());
      for (const auto& [t, p] : samples.positionSamples) points.push_back(p);
    }
  } catch (const std::exception& e) {
    getLogger().error(std::string("Error fetching position samples for map: ") + e.what(), std::string(e.what()));
    throw;
  }
  return out;
}

std::vector<TrainingSessionWithRoute> fetchTagsForRouteSessions(KestrunDatabase& database,
                                                                std::vector<TrainingSessionWithRoute> sessions) {
  if (sessions.empty()) return sessions;
  try {
    sql::Args ids;
    for (const auto& s : sessions) ids.emplace_back(s.id);
    std::map<std::string, std::vector<TagModel>> bySession;
    for (const auto& typed :
         selectTypedTags(database, "WHERE t.session_id IN " + placeholders(ids.size()), ids)) {
      if (!typed.tag.sessionId) continue;
      bySession[*typed.tag.sessionId].push_back(tagModelFromEntity(typed));
    }
    for (auto& s : sessions) {
      auto it = bySession.find(s.id);
      s.tags = it == bySession.end() ? std::vector<TagModel>{} : it->second;
    }
  } catch (const std::exception& e) {
    getLogger().error(std::string("Error fetching tags for route sessions: ") + e.what(), std::string(e.what()));
  }
  return sessions;
}

std::vector<TrainingSessionWithRoute> querySessionsWithRoutes(KestrunDatabase& database, const DateTime& start,
                                                              const DateTime& end,
                                                              const std::vector<KestrunFilter>& filters,
                                                              std::optional<int64_t> limit) {
  sql::Database& db = database;
  return db.transaction([&] {
    // 1-2. Fixed columns, then the columns the filters name through the variable table (never the key itself).
    std::vector<SelectedColumn> columns = {
        {"id", ColumnValueType::text},          {"start_time", ColumnValueType::dateTime},
        {"end_time", ColumnValueType::dateTime}, {"type", ColumnValueType::text},
        {"integration", ColumnValueType::text}, {"total_distance", ColumnValueType::real},
        {"duration_seconds", ColumnValueType::integer}};
    const size_t fixed = columns.size();
    for (const auto& f : filters) {
      const VariableColumn* entry = findVariableColumn(lastPart(f.metric()));
      if (!entry || entry->column.empty() || entry->calculated || entry->duckdbCte) continue;
      const std::string column(entry->column);
      bool present = false;
      for (const auto& c : columns) present = present || c.name == column;
      if (!present) columns.push_back({column, entry->type});
    }

    // 3. The statement. Narrowing by type or integration is left to the row filter below, which applies
    // every value and comparison; a partial narrowing here would drop rows that filter keeps.
    std::string sql = "SELECT DISTINCT ";
    for (size_t i = 0; i < columns.size(); ++i) sql += (i ? ", ts." : "ts.") + columns[i].name;
    sql += " FROM training_sessions ts INNER JOIN training_session_sessions tss ON tss.session_id = ts.id"
           " WHERE ts.start_time BETWEEN ? AND ? ORDER BY ts.start_time DESC";
    sql::Args args{sql::toSql(start), sql::toSql(end)};
    if (limit) {
      sql += " LIMIT ?";
      args.emplace_back(*limit);
    }
    const auto rows = db.select(sql, args);

    // 5. Positions of all sessions in one load.
    std::vector<std::string> ids;
    for (const auto& row : rows) ids.push_back(row.requireText("id"));
    const auto positions = fetchPositionsBySession(ids);

    // 6. Records of the sessions that have positions.
    std::vector<TrainingSessionWithRoute> records;
    for (const auto& row : rows) {
      TrainingSessionWithRoute r;
      r.id = row.requireText("id");
      r.type = row.requireText("type");
      r.integration = row.requireText("integration");
      r.startTime = row.requireDateTime("start_time");
      r.endTime = row.requireDateTime("end_time");
      r.totalDistance = row.readReal("total_distance");
      r.durationSeconds = row.readInt("duration_seconds");
      for (size_t i = fixed; i < columns.size(); ++i) {
        Json v = readAs(row, columns[i].name, columns[i].type);
        if (!v.is_null()) r.extraData[columns[i].name] = std::move(v);
      }
      auto it = positions.find(r.id);
      if (it == positions.end()) continue;
      r.routePoints[r.id] = it->second;
      r.routeHash = r.computeRouteHash();
      records.push_back(std::move(r));
    }

    // 7-8. Tags, then the row filter.
    records = fetchTagsForRouteSessions(database, std::move(records));
    if (filters.empty()) return records;
    std::vector<Json> maps;
    maps.reserve(records.size());
    for (const auto& r : records) maps.push_back(r.toFilterableMap());
    std::set<std::string> kept;
    for (const auto& m : applyFiltersToMaps(maps, filters)) kept.insert(m["id"].get<std::string>());
    std::vector<TrainingSessionWithRoute> out;
    for (auto& r : records)
      if (kept.count(r.id)) out.push_back(std::move(r));
    return out;
  });
}

Result<std::vector<TrainingSessionWithRoute>> getSessionsWithRoutesForMap(KestrunDatabase& database,
                                                                         const DateTime& start, const DateTime& end,
                                                                         const std::vector<KestrunFilter>& filters,
                                                                         std::optional<int64_t> limit) {
  try {
    return Result<std::vector<TrainingSessionWithRoute>>::success(
        querySessionsWithRoutes(database, start, end, filters, limit));
  } catch (const std::exception& e) {
    getLogger().error(std::string("Error querying sessions with routes: ") + e.what(), std::string(e.what()));
    return Result<std::vector<TrainingSessionWithRoute>>::failure(Failure{e.what()});
  }
}

}  // namespace kestrun
