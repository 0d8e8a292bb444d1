// The Sessions explorer's workbench: adding twenty stored two-hour sessions sampled at 1 Hz (records, laps
// with positions, six series each, the session maps) and one series generation of the multi-session graph
// over them. Target: both together under 400 ms once the stores are warm.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QPromise>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/features/explorer/session_explorer_state.h"
#include "core/features/training/components/graph/multi_session_graph/training_multi_session_graph_provider.h"
#include "core/features/training/model/training_session.h"
#include "core/features/training/sessions/save_training_session_use_case.h"
#include "core/kernel/service_container.h"
#include "core/settings/athlete/athlete_settings_repository.h"
#include "synthetic_sessions.h"
#include "temp_stores.h"

namespace {

using namespace kestrun;
using std::chrono::seconds;

constexpr int kSessions = 20;
constexpr int kLaps = 4;
constexpr int kLapSeconds = 1800;  // four laps make two hours

TrainingSession twoHourRun(int n) {
  bench::SyntheticSessionShape shape;
  shape.id = "run-" + std::to_string(n);
  shape.type = "running";
  shape.start = DateTime::local(2024, 5, 1 + n, 7);
  shape.laps = kLaps;
  shape.lapSeconds = kLapSeconds;
  shape.phaseSeconds = n * 17;
  shape.lapFigures = true;
  return bench::syntheticSession(shape);
}

void ensureCoreApp() { bench::ensureCoreApp("bench_explorer_workbench"); }

struct StoredRuns : bench::TempStores {
  std::vector<std::string> ids;
  StoredRuns() {
    registerSamples();
    ServiceContainer::instance().remove<AbstractAthleteSettingsRepository>();
    ServiceContainer::instance().put<AbstractAthleteSettingsRepository>(std::make_shared<bench::DefaultAthleteProfile>());
    for (int n = 0; n < kSessions; ++n) {
      saveTrainingSession(*db)(twoHourRun(n), true, true);
      ids.push_back("run-" + std::to_string(n));
    }
  }
};

// Background work runs at once: the figure is the work itself, not the pool's scheduling.
QFuture<void> runNow(const std::function<void()>& job) {
  QPromise<void> promise;
  promise.start();
  job();
  promise.finish();
  return promise.future();
}

void settle(const QFuture<void>& future) {
  while (!future.isFinished()) QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

SessionExplorerDependencies dependencies(const StoredRuns& stored) {
  SessionExplorerDependencies d;
  d.database = stored.db;
  d.query.query = [](const std::vector<std::string>&, const DateTimeRange&, const MetricQueryOptions&) {
    return std::vector<Json>{};
  };
  d.query.catalogue = {[] { return true; }, [] { return QFuture<void>(); },
                       [] { return std::vector<KestrunQuerableMetric>{}; }};
  d.query.runner = [](std::function<std::vector<Json>()> job) {
    QPromise<std::vector<Json>> p;
    p.start();
    p.addResult(job());
    p.finish();
    return p.future();
  };
  d.runInBackground = runNow;
  d.afterNextFrame = [](std::function<void()>) {};
  return d;
}

TrainingMultiSessionGraphDependencies providerDependencies() {
  TrainingMultiSessionGraphDependencies d;
  d.runInBackground = runNow;
  d.afterNextFrame = [](std::function<void()>) {};
  return d;
}

void BM_AddTwentySessionsAndOneGraphGeneration(benchmark::State& state) {
  ensureCoreApp();
  static StoredRuns stored;
  size_t points = 0;
  for (auto _ : state) {
    auto explorer = std::make_unique<SessionExplorerState>(dependencies(stored));
    settle(explorer->addMultipleToWorkbench(stored.ids));
    auto provider = std::make_unique<TrainingMultiSessionGraphProvider>(providerDependencies());
    provider->initialize(explorer->sharedWorkbenchSessionMaps(), explorer->sessionColors());
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    // Freeing the workbench is not part of the figure.
    state.PauseTiming();
    if (explorer->workbenchSessionMaps().size() != stored.ids.size() || provider->chartSeries().empty())
      state.SkipWithError("the sessions were not added or drawn");
    points = 0;
    for (const auto& s : provider->chartSeries()) points += s.points.size();
    provider.reset();
    explorer.reset();
    state.ResumeTiming();
  }
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_AddTwentySessionsAndOneGraphGeneration)->Unit(benchmark::kMillisecond);

// The two halves apart: the workbench records with their series, and one generation over the maps.
void BM_WorkbenchRecordsOfTwentySessions(benchmark::State& state) {
  ensureCoreApp();
  static StoredRuns stored;
  for (auto _ : state) benchmark::DoNotOptimize(getTrainingSessionsForWorkbench(*stored.db, stored.ids).size());
}
BENCHMARK(BM_WorkbenchRecordsOfTwentySessions)->Unit(benchmark::kMillisecond);

void BM_OneGraphGenerationWithAverages(benchmark::State& state) {
  ensureCoreApp();
  static StoredRuns stored;
  SessionExplorerState explorer(dependencies(stored));
  settle(explorer.addMultipleToWorkbench(stored.ids));
  TrainingMultiSessionGenerationInput input;
  input.sessions = std::make_shared<const std::vector<Json>>(explorer.workbenchSessionMaps());
  input.selectedVariables = {"hr", "speed"};
  input.showAverages = true;
  for (size_t i = 0; i < input.sessions->size(); ++i)
    input.earliestTimestamps["run-" + std::to_string(i)] = explorer.workbenchSessions()[i].startTime;
  for (auto _ : state) benchmark::DoNotOptimize(generateTrainingMultiSessionSeries(input).chartSeries.size());
}
BENCHMARK(BM_OneGraphGenerationWithAverages)->Unit(benchmark::kMillisecond);

}  // namespace

