#pragma once
// A data folder for the tile screenshots and the samples benchmark: two years of runs and rides every second
// day (totals only), the last month's with 1 Hz heart rate, speed, power, altitude and GPS on four route
// families, saved through the save pipeline into both stores.
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "core/data/database/kestrun_database.h"
#include "core/data/duckdb/duckdb_service.h"
#include "core/data/duckdb/sample_store_access.h"
#include "core/features/training/model/training_session.h"
#include "core/features/training/sessions/save_training_session_use_case.h"
#include "core/kernel/service_container.h"
#include "core/settings/athlete/athlete_settings_repository.h"

namespace kestrun::test {

// One workout of `seconds` at 1 Hz (every `step` seconds), on route family `route` around Helsinki.
inline TrainingSession fixtureWorkout(const std::string& id, const DateTime& start, bool ride, int seconds, int route,
                                      int step = 1) {
  const DateTime end = start.add(std::chrono::seconds(seconds));
  TrainingSession s(id, ride ? "cycling" : "running", "garmin", start.startOfDay(), start, end, std::chrono::seconds(seconds));
  TrainingSubSession segment("seg-" + id, start, end, std::chrono::seconds(seconds));
  segment.type = ride ? "Cycling" : "Running";
  segment.sessionId = id;
  const double base = ride ? 7.6 : 3.0;
  const double centreLat = 60.17 + 0.012 * (route % 2), centreLon = 24.92 + 0.03 * (route / 2);
  const double radius = ride ? 0.03 : 0.011 + 0.002 * route;
  double distance = 0;
  Lap lap("lap-" + id, start, end, std::chrono::seconds(seconds));
  lap.subSessionId = segment.id;
  for (int t = 0; t < seconds; t += step) {
    const DateTime at = start.add(std::chrono::seconds(t));
    const double phase = 2 * M_PI * t / seconds;
    const double speed = base * (1 + 0.08 * std::sin(t / 97.0 + route) + 0.05 * std::sin(t / 23.0));
    distance += speed * step;
    const double effort = ride ? 18 + 3 * route : 32 + 4 * route;
    lap.hrSamples.insert(at, static_cast<int64_t>(std::lround(112 + effort * (1 - std::exp(-t / 420.0)) + 5 * std::sin(t / (61.0 + 9 * route)) + 0.004 * t)));
    lap.speedSamples.insert(at, speed);
    lap.altitudeSamples.insert(at, 24 + 14 * std::sin(phase * 2 + route) + 3 * std::sin(t / 45.0));
    lap.distanceSamples.insert(at, distance);
    if (ride) lap.powerSamples.insert(at, std::round(210 + 45 * std::sin(t / 140.0) + 20 * std::sin(t / 17.0)));
    const double wobble = 1 + 0.15 * std::sin(phase * 3 + route);
    lap.positionSamples.insert(at, GeoPoint{centreLat + radius * 0.5 * wobble * std::sin(phase),
                                            centreLon + radius * wobble * std::cos(phase)});
  }
  segment.laps.push_back(lap);
  s.sessions = {segment};
  s.totalDistance = distance;
  s.hrAverage = 140;
  return s;
}

// Totals only.
inline TrainingSession fixtureTotals(const std::string& id, const DateTime& start, bool ride) {
  const int seconds = ride ? 5400 : 3000;
  TrainingSession s(id, ride ? "cycling" : "running", "garmin", start.startOfDay(), start,
                    start.add(std::chrono::seconds(seconds)), std::chrono::seconds(seconds));
  s.totalDistance = ride ? 41000 : 9800;
  s.hrAverage = 138;
  return s;
}

struct TileFixtureFolder {
  QTemporaryDir dir;
  std::shared_ptr<KestrunDatabase> db;
  std::shared_ptr<DuckDBService> samples;
  std::vector<std::string> recentIds;  // newest first

  // Sessions every second day for two years up to `today`; the last `detailedDays` days' with samples.
  explicit TileFixtureFolder(const DateTime& today, int detailedDays = 30, int step = 1) {
    setSampleStoreTimingSink([](const std::string&) {});
    const std::string folder = dir.path().toStdString();
    db = std::make_shared<KestrunDatabase>(folder);
    samples = std::make_shared<DuckDBService>([folder] { return folder; });
    samples->initialize();
    registerStores();
    std::vector<SaveTrainingSessionParams> params;
    for (int d = 0; d <= 730; d += 2) {
      const bool ride = (d / 2) % 3 == 2;
      const DateTime start = today.toLocal().startOfDay().addDays(-d).add(std::chrono::hours(ride ? 17 : 7));
      const std::string id = (ride ? "ride-" : "run-") + std::to_string(d);
      if (d <= detailedDays) {
        params.push_back({fixtureWorkout(id, start, ride, ride ? 5400 : 2700 + 60 * (d % 7), (d / 2) % 4, step)});
        recentIds.push_back(id);
      } else {
        params.push_back({fixtureTotals(id, start, ride)});
      }
    }
    SaveTrainingSessionUseCase save(*db);
    for (const auto& p : params) save.call(p);
  }
  void registerStores() {
    auto& c = ServiceContainer::instance();
    c.remove<KestrunDatabase>();
    c.put(db);
    c.remove<AbstractDuckDbService>();
    c.put<AbstractDuckDbService>(samples);
    // The session reads take the athlete's zones.
    c.remove<AbstractAthleteSettingsRepository>();
    c.put<AbstractAthleteSettingsRepository>(
        std::make_shared<SqliteAthleteSettingsRepository>(db, dir.path().toStdString()));
  }
};

}  // namespace kestrun::test
