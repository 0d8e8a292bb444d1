#include "core/features/routes/data/route_points_repository.h"

#include <algorithm>
#include <utility>

#include "core/data/duckdb/abstract_duckdb_service.h"
#include "core/features/training/model/training_session.h"
#include "core/kernel/errors.h"

namespace kestrun {

namespace {

constexpr size_t kRoutesPerQuery = 250;

double requiredReal(const DuckDbRow& row, size_t column) {
  const auto value = row.real(column);
  if (!value) throw FormatError("route_points row without a number in column " + std::to_string(column));
  return *value;
}

}  // namespace

std::vector<RoutePoint> getRoutePoints(AbstractDuckDbService& store, const std::string& routeId) {
  if (!store.isInitialized()) return {};
  std::vector<RoutePoint> points;
  store.getConnection().forEachRow(
      "SELECT sequence, latitude, longitude, elevation, distance_from_start FROM route_points "
      "WHERE route_id = $1 ORDER BY sequence ASC",
      {routeId}, [&](const DuckDbRow& row) {
        const auto sequence = row.integer(0);
        if (!sequence) throw FormatError("route_points row without a sequence");
        points.push_back({*sequence, requiredReal(row, 1), requiredReal(row, 2), row.real(3), row.real(4)});
      });
  return points;
}

std::unordered_map<std::string, std::vector<GeoPoint>> getRoutePositionsOfRoutes(
    AbstractDuckDbService& store, const std::vector<std::string>& ids) {
  std::unordered_map<std::string, std::vector<GeoPoint>> byRoute;
  if (!store.isInitialized() || ids.empty()) return byRoute;
  const DuckDbConnection connection = store.getConnection();
  // Rows arrive grouped by route and sequence only when asked; sorting per route here is cheaper than an
  // ORDER BY over every row, and rows usually come in their insertion (sequence) order anyway.
  std::unordered_map<std::string, std::vector<std::pair<int64_t, GeoPoint>>> rows;
  for (size_t first = 0; first < ids.size(); first += kRoutesPerQuery) {
    const size_t last = std::min(ids.size(), first + kRoutesPerQuery);
    std::string sql = "SELECT route_id, sequence, latitude, longitude FROM route_points WHERE route_id IN (";
    std::vector<DuckDbValue> params;
    for (size_t i = first; i < last; ++i) {
      sql += (i == first ? "$" : ", $") + std::to_string(i - first + 1);
      params.emplace_back(ids[i]);
    }
    sql += ")";
    std::string currentId;
    std::vector<std::pair<int64_t, GeoPoint>>* current = nullptr;
    connection.forEachRow(sql, params, [&](const DuckDbRow& row) {
      const auto id = row.textView(0);
      if (!id) return;
      if (!current || *id != currentId) {
        currentId.assign(id->data(), id->size());
        current = &rows[currentId];
      }
      const auto sequence = row.integer(1);
      if (!sequence) throw FormatError("route_points row without a sequence");
      current->emplace_back(*sequence, GeoPoint{requiredReal(row, 2), requiredReal(row, 3)});
    });
  }
  for (auto& [id, list] : rows) {
    const auto bySequence = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(list.begin(), list.end(), bySequence)) std::sort(list.begin(), list.end(), bySequence);
    auto& positions = byRoute[id];
    positions.reserve(list.size());
    for (const auto& [sequence, point] : list) positions.push_back(point);
  }
  return byRoute;
}

std::vector<GeoPoint> routePointsToLatLng(const std::vector<RoutePoint>& points) {
  std::vector<GeoPoint> positions;
  positions.reserve(points.size());
  for (const auto& p : points) positions.push_back({p.latitude, p.longitude});
  return positions;
}

bool sessionHasGpsData(const TrainingSession& session) {
  for (const auto& segment : session.sessions)
    for (const auto& lap : segment.laps)
      if (!lap.positionSamples.empty()) return true;
  return false;
}

}  // namespace kestrun
