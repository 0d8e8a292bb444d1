// Sample store throughput: 1,000 one-hour 1 Hz sessions written and read back, and ten years of daily effort.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <memory>

#include "core/data/duckdb/duckdb_service.h"
#include "core/data/duckdb/sample_store_access.h"
#include "core/data/duckdb/training/training_sample_writer.h"
#include "core/data/duckdb/training_load_repository.h"
#include "core/features/training/model/training_session.h"

namespace {

using namespace kestrun;
using std::chrono::seconds;

constexpr int kSamplesPerSession = 3600;

TrainingSession oneHourSession(const std::string& id, const DateTime& start) {
  Lap lap("lap", start, start.add(seconds(kSamplesPerSession)), seconds(kSamplesPerSession));
  for (int i = 0; i < kSamplesPerSession; ++i) {
    const DateTime t = start.add(seconds(i));
    lap.hrSamples.insert(t, 120 + i % 40);
    lap.altitudeSamples.insert(t, 40.0 + i * 0.01);
    lap.positionSamples.insert(t, {60.17 + i * 1e-5, 24.94 + i * 1e-5});
    lap.distanceSamples.insert(t, 2.8 * i);
    lap.speedSamples.insert(t, 2.8);
    lap.cadenceSamples.insert(t, 86);
    lap.powerSamples.insert(t, 240 + i % 30);
    lap.effortScoreSamples.insert(t, i * 0.02);
  }
  TrainingSubSession segment("segment", start, lap.endTime, lap.duration);
  segment.laps = {lap};
  TrainingSession session(id, "running", "kestrun", start.startOfDay(), start, lap.endTime, lap.duration);
  session.sessions = {segment};
  return session;
}

struct Store {
  QTemporaryDir dir;
  std::shared_ptr<DuckDBService> service;
  Store() {
    setSampleStoreTimingSink([](const std::string&) {});
    const std::string folder = dir.path().toStdString();
    service = std::make_shared<DuckDBService>([folder] { return folder; });
    service->initialize();
  }
};

// One store for the write and the read benchmark, so the read finds what the write left.
Store& thousandSessions() {
  static Store store;
  return store;
}

void BM_WriteThousandOneHourSessions(benchmark::State& state) {
  const DateTime first = DateTime::utc(2024, 1, 1, 7);
  std::vector<TrainingSession> sessions;
  for (int s = 0; s < 1000; ++s) sessions.push_back(oneHourSession("session-" + std::to_string(s), first.addDays(s)));
  for (auto _ : state)
    for (const auto& session : sessions) saveTrainingSessionSamplesToDuckDB(*thousandSessions().service, session);
  state.SetItemsProcessed(state.iterations() * 1000LL * kSamplesPerSession);
}
BENCHMARK(BM_WriteThousandOneHourSessions)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ReadBackThousandOneHourSessions(benchmark::State& state) {
  size_t read = 0;
  for (auto _ : state) {
    for (int batch = 0; batch < 1000; batch += 50) {
      std::vector<std::string> ids;
      for (int s = batch; s < batch + 50; ++s) ids.push_back("session-" + std::to_string(s));
      for (const auto& [id, data] : getSessionSamplesFromDuckDB(*thousandSessions().service, ids, allSampleColumns()))
        read += data.hrSamples.size();
    }
  }
  if (read != state.iterations() * 1000ULL * kSamplesPerSession) state.SkipWithError("samples missing");
  state.SetItemsProcessed(state.iterations() * 1000LL * kSamplesPerSession);
}
BENCHMARK(BM_ReadBackThousandOneHourSessions)->Unit(benchmark::kSecond)->Iterations(1);

// Ten years of one-hour sessions, one each day at 16:00 UTC (evening local time, so every sample's local
// day goes through the offset of its own season), with an effort sample every 10 s: filling the table at
// 1 Hz takes minutes because of its primary-key index, and the write path is measured above. The rows are
// generated inside DuckDB.
constexpr int kTenYearsOfDays = 3653;

// Built once: the benchmark function runs several times while it settles on an iteration count.
Store& tenYears() {
  static Store store;
  static const bool filled = [] {
    store.service->getConnection().execute(
      "INSERT INTO training_samples (duckdb_session_id, timestamp, effort_score) "
      "SELECT d + 1, TIMESTAMP '2015-01-01 16:00:00' + to_days(CAST(d AS INTEGER)) + to_seconds(s), s * 0.02 "
        "FROM range(3653) AS days(d), range(0, 3600, 10) AS samples(s)");
    return true;
  }();
  (void)filled;
  return store;
}

void BM_DailyEffortOverTenYears(benchmark::State& state) {
  const int days = kTenYearsOfDays;
  TrainingLoadRepository repository(tenYears().service);
  for (auto _ : state) {
    const auto efforts = repository.getDailyEfforts(DateTime::local(2015, 1, 1), DateTime::local(2025, 1, 1));
    if (efforts.size() != static_cast<size_t>(days)) state.SkipWithError("days missing");
    benchmark::DoNotOptimize(efforts.size());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(days) * (kSamplesPerSession / 10));
}
BENCHMARK(BM_DailyEffortOverTenYears)->Unit(benchmark::kMillisecond);

}  // namespace
