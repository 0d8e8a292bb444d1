#pragma once
// Both stores in a temporary folder with counting UUIDs, positions laid out in metres on a local plane,
// recorded sessions along a list of positions and saved routes written to both stores.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/common/geodesy.h"
#include "core/common/uuid.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/duckdb/duckdb_service.h"
#include "core/features/routes/data/route_entity.h"
#include "core/features/routes/data/route_points_repository.h"
#include "core/features/training/components/map/route_shape_hash.h"
#include "core/features/training/model/training_session.h"
#include "core/kernel/service_container.h"

namespace kestrun::testing {

class CountingRouteUuids : public UuidGenerator {
 public:
  std::string v4() const override { return "id-" + std::to_string(++next_); }

 private:
  mutable std::atomic<int> next_{0};
};

// x metres east and y metres north of a fixed origin; distances between such points measure within a
// centimetre or so of their plane distance over a few kilometres.
inline GeoPoint at(double x, double y) {
  constexpr double lat0 = 60.17, lon0 = 24.94;
  static const double perDegreeLat = geodesy::vincentyMeters(lat0 - 0.005, lon0, lat0 + 0.005, lon0) / 0.01;
  const double lat = lat0 + y / perDegreeLat;
  const double perDegreeLon = geodesy::vincentyMeters(lat, lon0 - 0.005, lat, lon0 + 0.005) / 0.01;
  return {lat, lon0 + x / perDegreeLon};
}

// Points every `step` metres along straight legs through the given corners (in metres).
inline std::vector<GeoPoint> path(const std::vector<std::pair<double, double>>& corners, double step = 10) {
  std::vector<GeoPoint> out;
  for (size_t c = 0; c + 1 < corners.size(); ++c) {
    const auto [x0, y0] = corners[c];
    const auto [x1, y1] = corners[c + 1];
    const double length = std::hypot(x1 - x0, y1 - y0);
    const int steps = std::max(1, static_cast<int>(std::round(length / step)));
    for (int i = 0; i < steps; ++i) out.push_back(at(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps));
  }
  out.push_back(at(corners.back().first, corners.back().second));
  return out;
}

struct SessionTrack {
  std::string id = "session-1";
  std::string type = "running";
  DateTime start = DateTime::utc(2024, 6, 1, 7, 0, 0);
  int secondsPerPoint = 1;
  // Samples at every position time; none when empty.
  std::vector<int64_t> hr{};
  std::vector<double> speed{};
};

// One segment of one lap whose position samples follow `positions` (and, where given, hr and speed).
inline TrainingSession sessionAlong(const std::vector<GeoPoint>& positions, const SessionTrack& t = {}) {
  const auto span = std::chrono::seconds(static_cast<int64_t>(positions.size()) * t.secondsPerPoint);
  const DateTime end = t.start.add(span);
  TrainingSession s(t.id, t.type, "garmin", t.start.startOfDay(), t.start, end, span);
  TrainingSubSession segment("seg-1", t.start, end, span);
  segment.sessionId = t.id;
  segment.type = t.type;
  Lap lap("lap-1", t.start, end, span);
  lap.sessionId = t.id;
  lap.subSessionId = "seg-1";
  for (size_t i = 0; i < positions.size(); ++i) {
    const DateTime time = t.start.add(std::chrono::seconds(static_cast<int64_t>(i) * t.secondsPerPoint));
    lap.positionSamples.insert(time, positions[i]);
    if (i < t.hr.size()) lap.hrSamples.insert(time, t.hr[i]);
    if (i < t.speed.size()) lap.speedSamples.insert(time, t.speed[i]);
  }
  segment.laps.push_back(std::move(lap));
  s.sessions.push_back(std::move(segment));
  return s;
}

class RouteStoresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    const std::string folder = dir_.path().toStdString() + "/data";
    db_ = std::make_shared<KestrunDatabase>(folder);
    store_ = std::make_shared<DuckDBService>([folder] { return folder; });
    store_->initialize();
    ServiceContainer::instance().put<UuidGenerator>(uuids_);
  }
  void TearDown() override {
    ServiceContainer::instance().remove<UuidGenerator>();
    store_->close();
    db_->close();
  }
  KestrunDatabase& db() { return *db_; }
  DuckDBService& store() { return *store_; }

  struct RouteSpec {
    std::string id;
    std::string sport = "running";
    std::string hash{};  // the id with a suffix when empty, so no session matches by hash
    int createdDay = 1;  // day of January 2024
    bool storedColumns = true;
    bool withPoints = true;
  };
  // The route row (length and end positions measured from the points unless left empty) and its points.
  void storeRoute(const RouteSpec& spec, const std::vector<GeoPoint>& points,
                  const std::vector<std::optional<double>>& elevations = {}) {
    SavedRoute route;
    route.id = spec.id;
    route.name = "Route " + spec.id;
    route.sportType = spec.sport;
    route.routeHash = spec.hash.empty() ? spec.id + "-shape" : spec.hash;
    if (spec.storedColumns && !points.empty()) {
      route.totalDistance = calculateRouteLength(points);
      route.startLat = points.front().latitude;
      route.startLon = points.front().longitude;
      route.endLat = points.back().latitude;
      route.endLon = points.back().longitude;
    }
    route.createdAt = route.updatedAt = DateTime::utc(2024, 1, spec.createdDay, 12, 0, 0);
    upsertSavedRoute(db(), route);
    if (spec.withPoints) storePoints(spec.id, points, elevations);
  }
  void storePoints(const std::string& routeId, const std::vector<GeoPoint>& points,
                   const std::vector<std::optional<double>>& elevations = {}) {
    store().executeInTransaction([&](DuckDbConnection& c) {
      auto appender = c.appender("route_points", {DuckDbColumnType::varchar, DuckDbColumnType::integer,
                                                  DuckDbColumnType::double_, DuckDbColumnType::double_,
                                                  DuckDbColumnType::double_, DuckDbColumnType::double_});
      double walked = 0;
      for (size_t i = 0; i < points.size(); ++i) {
        if (i > 0) walked += geodesy::vincentyMeters(points[i - 1].latitude, points[i - 1].longitude,
                                                     points[i].latitude, points[i].longitude);
        appender.append(std::string_view(routeId)).append(static_cast<int64_t>(i));
        appender.append(points[i].latitude).append(points[i].longitude);
        appender.append(i < elevations.size() ? elevations[i] : std::nullopt).append(walked);
        appender.endRow();
      }
      appender.close();
    });
  }

  QTemporaryDir dir_;
  std::shared_ptr<KestrunDatabase> db_;
  std::shared_ptr<DuckDBService> store_;
  std::shared_ptr<CountingRouteUuids> uuids_ = std::make_shared<CountingRouteUuids>();
};

}  // namespace kestrun::testing
