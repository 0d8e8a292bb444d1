// The session-samples tile's load: ten 5-hour 1 Hz sessions picked by id, four variables read from the sample
// store in one call, turned into display values and reduced to 240 points per session and variable.
// Target: under 300 ms warm.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/data/database/kestrun_database.h"
#include "core/data/duckdb/duckdb_service.h"
#include "core/data/duckdb/sample_store_access.h"
#include "core/features/home/dashboard_widget/session_samples.h"
#include "core/features/training/model/training_session.h"
#include "core/features/training/session_tools/training_samples_loader.h"
#include "core/features/training/sessions/save_training_session_use_case.h"
#include "core/kernel/clock.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"
#include "core/widget_spec/widget_spec_v2.h"

namespace {

using namespace kestrun;

TrainingSession fiveHourRide(const std::string& id, const DateTime& start) {
  const int seconds = 5 * 3600;
  const DateTime end = start.add(std::chrono::seconds(seconds));
  TrainingSession s(id, "cycling", "garmin", start.startOfDay(), start, end, std::chrono::seconds(seconds));
  TrainingSubSession segment("seg-" + id, start, end, std::chrono::seconds(seconds));
  segment.type = "Cycling";
  Lap lap("lap-" + id, start, end, std::chrono::seconds(seconds));
  lap.subSessionId = segment.id;
  for (int t = 0; t < seconds; ++t) {
    const DateTime at = start.add(std::chrono::seconds(t));
    lap.hrSamples.insert(at, 120 + t % 40);
    lap.speedSamples.insert(at, 7.5 + std::sin(t / 90.0));
    lap.powerSamples.insert(at, 200 + t % 60);
    lap.altitudeSamples.insert(at, 40 + 10 * std::sin(t / 300.0));
  }
  segment.laps.push_back(lap);
  s.sessions = {segment};
  s.totalDistance = 7.5 * seconds;
  return s;
}

struct Stores {
  QTemporaryDir dir;
  std::shared_ptr<KestrunDatabase> db;
  std::shared_ptr<DuckDBService> samples;
  Json ids = Json::array();
  Stores() {
    LogManager::setConsoleSink([](const std::string&) {});
    setSampleStoreTimingSink([](const std::string&) {});
    const std::string folder = dir.path().toStdString();
    db = std::make_shared<KestrunDatabase>(folder);
    samples = std::make_shared<DuckDBService>([folder] { return folder; });
    samples->initialize();
    ServiceContainer::instance().remove<AbstractDuckDbService>();
    ServiceContainer::instance().put<AbstractDuckDbService>(samples);
    SaveTrainingSessionUseCase save(*db);
    for (int i = 0; i < 10; ++i) {
      const std::string id = "ride-" + std::to_string(i);
      save.call({fiveHourRide(id, DateTime::utc(2025, 3, 1 + i, 7))});
      ids.push_back(id);
    }
  }
};

Stores& sharedStores() {
  static Stores* stores = new Stores();
  return *stores;
}

void BM_SessionSamplesLoadTenFiveHourSessions(benchmark::State& state) {
  Stores& stores = sharedStores();
  const auto spec = KestrunWidgetSpecV2::fromMap(
      {{"version", 2},
       {"id", "samples"},
       {"title", "Samples"},
       {"kind", "visualization"},
       {"data", {{"type", "entitySelection"}, {"source", "trainingSessions"}, {"entityIds", stores.ids}}},
       {"presentation", {{"view", "trainingSessionSamples"}, {"sampleVariables", {"hr", "speed", "pace", "power"}}}}});
  const auto source = SessionSamplesSource::fromDatabase(*stores.db);
  loadSessionSamples(spec, &source, kestrun::clock());  // warm
  for (auto _ : state) {
    const auto result = loadSessionSamples(spec, &source, kestrun::clock());
    if (result.failed || result.series.size() != 10) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_SessionSamplesLoadTenFiveHourSessions)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The share of the sample store's read in the above: the four variables of the ten sessions, nothing else.
void BM_SessionSamplesStoreReadOnly(benchmark::State& state) {
  Stores& stores = sharedStores();
  std::vector<std::string> ids;
  for (const auto& id : stores.ids) ids.push_back(id.get<std::string>());
  for (auto _ : state) benchmark::DoNotOptimize(getMultipleSessionsSamplesByVariable(ids, {"hr", "speed", "pace", "power"}));
}
BENCHMARK(BM_SessionSamplesStoreReadOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
