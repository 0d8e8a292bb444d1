// The metric query over ten years of two sessions a day: training distance and duration summed per day,
// date combining off. Cold is the first query on a freshly opened store, warm bypasses the cache with the
// store warm (its result still refreshes the cache), and a cache hit answers an equal query from the cache.
// Times run until the rows are returned; freeing them is the caller's, when it drops them.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/data/database/kestrun_database.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"
#include "core/metric_query/kestrun_metric_query.h"
#include "core/metric_query/metric_query_services.h"
#include "core/metric_query/metric_domain_queries.h"

namespace {

using namespace kestrun;

constexpr int kDays = 3650;
const DateTimeRange kTenYears{DateTime::local(2015, 1, 1), DateTime::local(2024, 12, 31)};

const std::string& storeFolder() {
  static QTemporaryDir* dir = [] {
    LogManager::setConsoleSink([](const std::string&) {});
    auto* d = new QTemporaryDir();
    KestrunDatabase db(d->path().toStdString());
    db.transaction([&] {
      db.execute(
          "INSERT INTO devices (id, serial_number, manufacturer, product, device_type) VALUES "
          "(1, '1', 'garmin', 'fr965', 'watch')");
      const DateTime first = DateTime::local(2015, 1, 1);
      for (int day = 0; day < kDays; ++day)
        for (int s = 0; s < 2; ++s) {
          const DateTime start = first.addDays(day).add(std::chrono::hours(s ? 18 : 7));
          db.execute(
              "INSERT INTO training_sessions (id, type, integration, start_time, end_time, duration_seconds, "
              "total_distance, hr_average, device_id) VALUES (?, 'running', 'garmin', ?, ?, 3600, ?, 140, 1)",
              {sql::toSql("s-" + std::to_string(day) + "-" + std::to_string(s)), sql::toSql(start),
               sql::toSql(start.add(std::chrono::hours(1))), sql::toSql(8000.0 + day % 50 * 10 + s)});
        }
    });
    db.close();
    return d;
  }();
  static const std::string folder = dir->path().toStdString();
  return folder;
}

struct Engine {
  std::shared_ptr<KestrunDatabase> database = std::make_shared<KestrunDatabase>(storeFolder());
  ServiceContainer container;
  MetricQueryServices services;
  Engine() {
    registerMetricQueryServices(container, database);
    services = MetricQueryServices::fromContainer(container);
  }
  ~Engine() {
    container.deleteAll();
    database->close();
  }
  std::vector<Json> query(bool bypassCache) {
    MetricQueryOptions options;
    options.performDateCombining = false;
    options.rollupType = RollupType::sum;
    options.rollupTimeframe = RollupTimeframe::day;
    options.bypassCache = bypassCache;
    return kestrunMetricQueryWith(services, {"training.distance", "training.duration"}, kTenYears, options);
  }
};

void check(benchmark::State& state, const std::vector<Json>& rows) {
  if (rows.size() != kDays) state.SkipWithError("wrong row count");
}

void BM_MetricQueryCold(benchmark::State& state) {
  storeFolder();
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<Engine>();
    state.ResumeTiming();
    auto rows = engine->query(true);
    state.PauseTiming();
    check(state, rows);
    engine.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MetricQueryCold)->Unit(benchmark::kMillisecond)->Iterations(5);

// Repeated equal queries after a first one that warms the store (and, without bypassing, fills the cache).
void repeat(benchmark::State& state, bool bypassCache) {
  Engine engine;
  engine.query(bypassCache);
  std::vector<Json> rows;
  for (auto _ : state) {
    rows = engine.query(bypassCache);
    state.PauseTiming();
    rows = {};
    state.ResumeTiming();
  }
  check(state, engine.query(bypassCache));
}

void BM_MetricQueryWarm(benchmark::State& state) { repeat(state, true); }
BENCHMARK(BM_MetricQueryWarm)->Unit(benchmark::kMillisecond);

void BM_MetricQueryCacheHit(benchmark::State& state) { repeat(state, false); }
BENCHMARK(BM_MetricQueryCacheHit)->Unit(benchmark::kMillisecond);

// The training source alone, for the share of the warm figure that the session query takes.
void BM_MetricQueryTrainingSourceOnly(benchmark::State& state) {
  Engine engine;
  const auto source = engine.services.domains->query("training");
  const MetricDomainQueryArgs args{kTenYears.start, kTenYears.end, {"training.distance", "training.duration"},
                                   std::nullopt, false};
  std::vector<Json> rows;
  for (auto _ : state) {
    rows = source(args);
    state.PauseTiming();
    rows = {};
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MetricQueryTrainingSourceOnly)->Unit(benchmark::kMillisecond);

}  // namespace
