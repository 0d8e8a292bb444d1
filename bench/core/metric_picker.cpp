// The metric picker's per-keystroke work on the UI thread, over the whole catalogue: the phone sheet's ranked
// search and the popover's substring filter with its grouping. And one availability pass of the catalogue
// provider over a store with a year of sessions (twenty table probes).
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <memory>

#include "core/data/database/kestrun_database.h"
#include "core/logging/kestrun_logger.h"
#include "core/metric_catalogue/canonical_metrics.h"
#include "core/metric_catalogue/metric_availability.h"
#include "core/metric_catalogue/recent_metrics_repository.h"
#include "core/ui_rules/metric_picker/metric_picker_controller.h"
#include "core/ui_rules/metric_picker/metric_search.h"
#include "core/ui_rules/preference_store.h"

namespace {

using namespace kestrun;

void BM_SearchMetricsWholeCatalogue(benchmark::State& state) {
  const auto& metrics = canonicalMetrics();
  for (auto _ : state) {
    auto results = searchMetrics(metrics, "hr av", [](const KestrunQuerableMetric& m) { return m.variable; },
                                 [](const KestrunQuerableMetric& m) { return m.description; });
    benchmark::DoNotOptimize(results);
  }
}
BENCHMARK(BM_SearchMetricsWholeCatalogue)->Unit(benchmark::kMicrosecond);

void BM_PopoverFilterPerKeystroke(benchmark::State& state) {
  RecentMetricsRepository recents(std::make_shared<MemoryPreferenceStore>(), [](std::function<void()> w) { w(); });
  MetricPickerController controller(std::nullopt, [] { return canonicalMetrics(); }, &recents);
  const char* typed[] = {"d", "di", "dis", "dist", ""};
  size_t i = 0;
  for (auto _ : state) {
    controller.applyQuery(typed[i++ % 5]);
    benchmark::DoNotOptimize(controller.rows());
  }
}
BENCHMARK(BM_PopoverFilterPerKeystroke)->Unit(benchmark::kMicrosecond);

void BM_AvailabilityPass(benchmark::State& state) {
  LogManager::setConsoleSink([](const std::string&) {});
  QTemporaryDir dir;
  KestrunDatabase db(dir.path().toStdString());
  db.transaction([&] {
    db.execute(
        "INSERT INTO devices (id, serial_number, manufacturer, product, device_type) VALUES "
        "(1, '1', 'garmin', 'fr965', 'watch')");
    for (int day = 0; day < 365; ++day)
      db.execute(
          "INSERT INTO training_sessions (id, type, integration, start_time, end_time, duration_seconds, "
          "total_distance, device_id) VALUES (?, 'running', 'intervals', ?, ?, 3600, 10000, 1)",
          {sql::toSql("s" + std::to_string(day)), sql::toSql(int64_t{1700000000} + day * 86400),
           sql::toSql(int64_t{1700003600} + day * 86400)});
  });
  const auto run = relationalTableCheckRunner(db);
  for (auto _ : state) benchmark::DoNotOptimize(evaluateMetricAvailability(canonicalMetrics(), run));
  db.close();
}
BENCHMARK(BM_AvailabilityPass)->Unit(benchmark::kMicrosecond);

}  // namespace
