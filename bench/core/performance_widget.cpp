// The performance widget's load mode over a sample store of ten years of one-hour 1 Hz sessions (one a
// day): reading the 425 days of daily effort it needs (a year and the averages' warm-up) and computing the
// series, trends, projections and peak. Target: under 200 ms warm.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <memory>

#include "core/data/duckdb/duckdb_service.h"
#include "core/data/duckdb/sample_store_access.h"
#include "core/features/training/load/pmc_data.h"

namespace {

using namespace kestrun;

struct TenYearStore {
  QTemporaryDir dir;
  std::shared_ptr<DuckDBService> service;
  TenYearStore() {
    setSampleStoreTimingSink([](const std::string&) {});
    const std::string folder = dir.path().toStdString();
    service = std::make_shared<DuckDBService>([folder] { return folder; });
    service->initialize();
    // Rows generated inside the store, session by session in time order, at one sample a second.
    service->getConnection().execute(
        "INSERT INTO training_samples (duckdb_session_id, timestamp, effort_score) "
        "SELECT d + 1, TIMESTAMP '2015-01-01 16:00:00' + to_days(CAST(d AS INTEGER)) + to_seconds(s), s * 0.02 "
        "FROM range(3653) AS days(d), range(0, 3600) AS samples(s) ORDER BY d, s");
  }
};

TenYearStore& store() {
  static TenYearStore s;
  return s;
}

void BM_PerformanceWidgetLoadMode(benchmark::State& state) {
  auto service = store().service;
  const DateTime now = DateTime::local(2024, 12, 31, 20);
  for (auto _ : state) {
    const auto result = loadPmcData(service, now);
    if (!result.data || result.data->days.size() != kPmcChartDays) state.SkipWithError("no figures");
    benchmark::DoNotOptimize(result.data->ctl);
  }
  state.SetItemsProcessed(state.iterations() * (kPmcHistoryDays + 60));
}
BENCHMARK(BM_PerformanceWidgetLoadMode)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);

}  // namespace
