// Session storage end to end: 1,000 one-hour 1 Hz sessions through the save pipeline into both stores, and a
// ten-year range query as flat maps (calendar columns, and heart-rate zone seconds from the samples).
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/data/database/kestrun_database.h"
#include "core/data/duckdb/duckdb_service.h"
#include "core/data/duckdb/sample_store_access.h"
#include "core/data/duckdb/training/training_sample_writer.h"
#include "core/features/training/model/training_session.h"
#include "core/features/training/sessions/save_training_session_use_case.h"
#include "core/features/training/sessions/training_session_row_mapper.h"
#include "core/features/training/sessions/training_sessions_range_map.h"
#include "core/kernel/service_container.h"
#include "core/kernel/worker_pool.h"
#include "core/logging/kestrun_logger.h"
#include "temp_stores.h"

namespace {

using namespace kestrun;
using std::chrono::seconds;

// A one-hour run with a device, `samples` readings spread evenly over the hour.
TrainingSession oneHourSession(const std::string& id, const DateTime& start, int samples = 3600) {
  const int step = 3600 / samples;
  const DateTime end = start.add(seconds(3600));
  TrainingSession session(id, "running", "garmin", start.startOfDay(), start, end, seconds(3600));
  session.totalDistance = 10080;
  session.hrAverage = 140;
  Device device;
  device.manufacturer = "garmin";
  device.product = "fr965";
  device.deviceType = "watch";
  session.device = device;
  TrainingSubSession segment("segment", start, end, seconds(3600));
  segment.type = "Running";
  for (int k = 0; k < 2; ++k) {
    const DateTime lapStart = start.add(seconds(1800 * k));
    Lap lap("lap-" + std::to_string(k), lapStart, lapStart.add(seconds(1800)), seconds(1800));
    lap.subSessionId = "segment";
    for (int i = 0; i < 1800; i += step) {
      const DateTime t = lapStart.add(seconds(i));
      lap.hrSamples.insert(t, 120 + i % 40);
      lap.positionSamples.insert(t, {60.17 + i * 1e-5, 24.94 + k * 1e-3});
      lap.distanceSamples.insert(t, 2.8 * (1800 * k + i));
      lap.speedSamples.insert(t, 2.8);
      lap.powerSamples.insert(t, 240 + i % 30);
    }
    segment.laps.push_back(lap);
  }
  session.sessions = {segment};
  return session;
}

using Stores = bench::TempStores;

// An archive import: the sessions prepared on the worker pool, limited to two threads, while the stores' writers
// commit them in batches.
void BM_SaveThousandOneHourSessions(benchmark::State& state) {
  const DateTime first = DateTime::utc(2024, 1, 1, 7);
  std::vector<SaveTrainingSessionParams> sessions;
  for (int s = 0; s < 1000; ++s)
    sessions.push_back({oneHourSession("session-" + std::to_string(s), first.addDays(s))});
  WorkerPool pool(2);
  for (auto _ : state) {
    state.PauseTiming();
    auto stores = std::make_unique<Stores>();
    stores->registerSamples();
    SaveTrainingSessionUseCase useCase(*stores->db);
    state.ResumeTiming();
    for (const auto& result : useCase.callMany(sessions, pool.pool()))
      if (!result.isSuccess()) state.SkipWithError("save failed");
    state.PauseTiming();
    ServiceContainer::instance().remove<AbstractDuckDbService>();
    stores.reset();
    state.ResumeTiming();
  }
  state.counters["sessions/s"] = benchmark::Counter(1000, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SaveThousandOneHourSessions)->Unit(benchmark::kMillisecond)->Iterations(1);

// Ten years of one session a day: rows written directly, samples at one reading per 10 s.
Stores& tenYears() {
  static Stores* stores = [] {
    auto* s = new Stores();
    const DateTime first = DateTime::utc(2015, 1, 1, 7);
    s->db->transaction([&] {
      s->db->execute(
          "INSERT INTO devices (id, serial_number, manufacturer, product, device_type) VALUES "
          "(1, '1', 'garmin', 'fr965', 'watch')");
      for (int d = 0; d < 3650; ++d) {
        auto session = oneHourSession("day-" + std::to_string(d), first.addDays(d), 360);
        session.device->id = 1;
        s->db->trainingSessions().insertRecord(fromModelSession(session));
      }
    });
    for (int d = 0; d < 3650; ++d)
      saveTrainingSessionSamplesToDuckDB(*s->samples,
                                         oneHourSession("day-" + std::to_string(d), first.addDays(d), 360));
    return s;
  }();
  return *stores;
}

void runRange(benchmark::State& state, const std::vector<std::string>& variables) {
  auto& stores = tenYears();
  stores.registerSamples();
  auto query = getTrainingSessionsForRangeMap(*stores.db);
  TrainingRangeMapOptions options{variables, std::nullopt, AthleteSettings::defaultSettings()};
  size_t rows = 0;
  for (auto _ : state) {
    auto maps = query(DateTime::local(2015, 1, 1), DateTime::local(2024, 12, 31), options);
    rows = maps.size();
    benchmark::DoNotOptimize(maps);
  }
  if (rows != 3650) state.SkipWithError("wrong row count");
  ServiceContainer::instance().remove<AbstractDuckDbService>();
}

void BM_RangeMapTenYearsCalendar(benchmark::State& state) {
  runRange(state, {"id", "start_time", "end_time", "type", "duration", "hr_average", "distance"});
}
BENCHMARK(BM_RangeMapTenYearsCalendar)->Unit(benchmark::kMillisecond);

void BM_RangeMapTenYearsHeartRateZones(benchmark::State& state) {
  runRange(state, {"training.distance", "training.hr_zone_1", "training.pace_max"});
}
BENCHMARK(BM_RangeMapTenYearsHeartRateZones)->Unit(benchmark::kMillisecond);

}  // namespace
