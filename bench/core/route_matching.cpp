// Route matching on the import road: a one-hour run (3,600 points) against 1,000 stored routes of its sport
// (about 2,000 points each) in file-backed stores, once with 20 routes on the run's loop and 980 elsewhere,
// once with all 1,000 on the loop; and the run timed over a route of 20 sections.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/common/geodesy.h"
#include "core/common/uuid.h"
#include "core/data/database/tables/route_tables.h"
#include "core/features/routes/matching/route_matcher.h"
#include "core/features/routes/matching/section_matcher.h"
#include "core/features/training/components/map/route_shape_hash.h"
#include "core/features/training/model/training_session.h"
#include "temp_stores.h"

namespace {

using namespace kestrun;
using std::chrono::seconds;

constexpr double kLat0 = 60.17, kLon0 = 24.94;
constexpr double kLoopWidth = 3000, kLoopHeight = 2000;  // a 10 km loop

// The position `along` metres around the loop (east, north, west, south), shifted by (dx, dy) metres.
GeoPoint onLoop(double along, double dx = 0, double dy = 0) {
  const double perimeter = 2 * (kLoopWidth + kLoopHeight);
  along = std::fmod(along, perimeter);
  double x, y;
  if (along < kLoopWidth) {
    x = along, y = 0;
  } else if (along < kLoopWidth + kLoopHeight) {
    x = kLoopWidth, y = along - kLoopWidth;
  } else if (along < 2 * kLoopWidth + kLoopHeight) {
    x = kLoopWidth - (along - kLoopWidth - kLoopHeight), y = kLoopHeight;
  } else {
    x = 0, y = kLoopHeight - (along - 2 * kLoopWidth - kLoopHeight);
  }
  const double lat = kLat0 + (y + dy) / 111'400.0;
  return {lat, kLon0 + (x + dx) / (111'400.0 * std::cos(lat * M_PI / 180))};
}

std::vector<GeoPoint> loopPoints(int count, double dx = 0, double dy = 0) {
  std::vector<GeoPoint> points;
  const double perimeter = 2 * (kLoopWidth + kLoopHeight);
  for (int i = 0; i < count; ++i) points.push_back(onLoop(perimeter * i / (count - 1), dx, dy));
  return points;
}

TrainingSession oneHourRun(const std::string& id) {
  const DateTime start = DateTime::utc(2024, 6, 1, 7);
  const DateTime end = start.add(seconds(3600));
  TrainingSession session(id, "running", "garmin", start.startOfDay(), start, end, seconds(3600));
  TrainingSubSession segment("segment", start, end, seconds(3600));
  Lap lap("lap", start, end, seconds(3600));
  const auto track = loopPoints(3600);
  for (int i = 0; i < 3600; ++i) {
    const DateTime t = start.add(seconds(i));
    lap.positionSamples.insert(t, track[static_cast<size_t>(i)]);
    lap.hrSamples.insert(t, 130 + i % 30);
    lap.speedSamples.insert(t, 2.78);
    lap.powerSamples.insert(t, 250);
  }
  segment.laps.push_back(lap);
  session.sessions.push_back(segment);
  return session;
}

struct RouteStores : bench::TempStores {
  // `onLoop` routes follow the run's loop (a few metres off); the rest lie 5 km north of it.
  explicit RouteStores(int onLoopCount) {
    auto connection = samples->getConnection();
    for (int i = 0; i < 1000; ++i) {
      const bool near = i < onLoopCount;
      const auto points = loopPoints(2000, (i % 7) * 2.0, near ? (i % 5) * 2.0 : 5000.0);
      const std::string id = "route-" + std::to_string(i);
      upsertSavedRoute(*db, SavedRoute{id, "Loop " + std::to_string(i), "running", std::nullopt, id + "-shape",
                                       calculateRouteLength(points), std::nullopt, std::nullopt,
                                       points.front().latitude, points.front().longitude, points.back().latitude,
                                       points.back().longitude, std::nullopt,
                                       DateTime::utc(2024, 1, 1).add(seconds(i)), DateTime::utc(2024, 1, 1)});
      auto appender = connection.appender("route_points", {DuckDbColumnType::varchar, DuckDbColumnType::integer,
                                                           DuckDbColumnType::double_, DuckDbColumnType::double_,
                                                           DuckDbColumnType::double_, DuckDbColumnType::double_});
      for (size_t k = 0; k < points.size(); ++k) {
        appender.append(std::string_view(id)).append(static_cast<int64_t>(k));
        appender.append(points[k].latitude).append(points[k].longitude).appendNull().appendNull();
        appender.endRow();
      }
      appender.close();
    }
    samples->checkpoint();
  }
};

void matchAgainstThousandRoutes(benchmark::State& state, int onLoopCount) {
  static std::unique_ptr<RouteStores> stores[2];
  auto& slot = stores[onLoopCount == 1000 ? 1 : 0];
  if (!slot) slot = std::make_unique<RouteStores>(onLoopCount);
  const auto run = oneHourRun("run");
  auto match = matchSessionToRoutes(*slot->db, *slot->samples, run);  // warm: the stores' caches filled
  for (auto _ : state) {
    match = matchSessionToRoutes(*slot->db, *slot->samples, run);
    benchmark::DoNotOptimize(match);
  }
  if (!match) state.SkipWithError("the run matched no route");
}

void BM_MatchTwentyOfThousandRoutesPassTheGates(benchmark::State& state) { matchAgainstThousandRoutes(state, 20); }
BENCHMARK(BM_MatchTwentyOfThousandRoutesPassTheGates)->Unit(benchmark::kMillisecond);

void BM_MatchAllThousandRoutesPassTheGates(benchmark::State& state) { matchAgainstThousandRoutes(state, 1000); }
BENCHMARK(BM_MatchAllThousandRoutesPassTheGates)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EffortsOverTwentySections(benchmark::State& state) {
  bench::TempStores stores;
  const auto points = loopPoints(2000);
  upsertSavedRoute(*stores.db, SavedRoute{"loop", "Loop", "running", std::nullopt, "loop-shape", 10000.0,
                                          std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                          std::nullopt, std::nullopt, DateTime::utc(2024, 1, 1),
                                          DateTime::utc(2024, 1, 1)});
  for (int s = 0; s < 20; ++s) {
    const size_t from = static_cast<size_t>(s) * 95 + 10, to = from + 80;
    upsertRouteSection(*stores.db, RouteSection{"section-" + std::to_string(s), "loop", "Section", static_cast<int64_t>(from),
                                                static_cast<int64_t>(to), points[from].latitude, points[from].longitude,
                                                points[to].latitude, points[to].longitude, std::nullopt, std::nullopt,
                                                s, DateTime::utc(2024, 1, 1)});
  }
  auto run = oneHourRun("run");
  UuidGenerator uuids;
  int iteration = 0;
  for (auto _ : state) {
    state.PauseTiming();
    stores.db->execute("DELETE FROM section_efforts");
    run.id = "run-" + std::to_string(++iteration);  // a session not timed yet
    state.ResumeTiming();
    computeSectionEffortsForMatch(*stores.db, "loop", run, uuids);
  }
  const auto timed = stores.db->select("SELECT COUNT(*) AS c FROM section_efforts").at(0).requireInt("c");
  if (timed != 20) state.SkipWithError("not every section was timed");
}
BENCHMARK(BM_EffortsOverTwentySections)->Unit(benchmark::kMillisecond);

}  // namespace
