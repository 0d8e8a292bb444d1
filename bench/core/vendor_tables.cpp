// Vendor tables: an Apple Health sync's vital-sign write (100,000 rows, 500 to a transaction; target under 2 s)
// and ten-year range reads of daily rows (3,650 days; target under 5 ms).
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <algorithm>
#include <memory>

#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/garmin_apple_intervals_tables.h"
#include "core/data/database/tables/oura_polar_tables.h"

namespace {

using namespace kestrun;

struct Store {
  QTemporaryDir dir;
  std::unique_ptr<KestrunDatabase> db;
  Store() : db(std::make_unique<KestrunDatabase>(dir.path().toStdString())) { db->ensureOpen(); }
  ~Store() { db->close(); }
};

std::vector<AppleHealthVitalsCompanion> vitalRows(int count) {
  std::vector<AppleHealthVitalsCompanion> rows;
  rows.reserve(count);
  const DateTime start = DateTime::local(2024, 1, 1);
  for (int i = 0; i < count; ++i) {
    AppleHealthVitalsCompanion c;
    c.id = "com_apple_health_watch_" + std::to_string(i);
    c.timestamp = start.add(std::chrono::seconds(5 * i));
    c.dataType = "heart_rate";
    c.value = 55.0 + i % 60;
    c.unit = "count/min";
    c.sourceDeviceId = "watch-1";
    c.sourceName = "Apple Watch";
    c.recordingMethod = "automatic";
    rows.push_back(std::move(c));
  }
  return rows;
}

void BM_AppleHealthVitalsWrite(benchmark::State& state) {
  const auto rows = vitalRows(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto store = std::make_unique<Store>();
    state.ResumeTiming();
    AppleHealthTables(*store->db).writeVitals(rows);
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppleHealthVitalsWrite)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Ten years of daily rows, read back by one range read: the widest daily table (Garmin, 31 columns) and a
// narrow one (Oura stress, 10 columns).
// Fills ten years of days with `save(day, date)` in one transaction, then times `read(first, last)`.
template <class Save, class Read>
void tenYearRangeRead(benchmark::State& state, Store& store, Save save, Read read) {
  const DateTime first = DateTime::local(2015, 1, 1);
  store.db->transaction([&] {
    for (int d = 0; d < 3650; ++d) save(d, first.addDays(d));
  });
  const DateTime last = first.addDays(3650);
  size_t rows = 0;
  for (auto _ : state) {
    auto days = read(first, last);
    rows = days.size();
    benchmark::DoNotOptimize(days);
  }
  state.counters["rows"] = static_cast<double>(rows);
}

void BM_TenYearGarminDailyRangeRead(benchmark::State& state) {
  Store store;
  GarminTables garmin(*store.db);
  tenYearRangeRead(
      state, store,
      [&](int d, const DateTime& date) {
        GarminDailyActivity day;
        day.summaryId = "garmin_uds_" + std::to_string(d);
        day.day = date;
        day.steps = 8000 + d % 5000;
        day.distanceInMeters = 6000.5;
        day.timeOffsetHeartRateSamples = "{}";
        day.stressQualifier = "uds_parsed";
        store.db->garminDailyActivityEntities().upsert(day.toCompanion());
      },
      [&](const DateTime& first, const DateTime& last) { return garmin.dailyActivitiesForRange(first, last); });
}

void BM_TenYearOuraStressRangeRead(benchmark::State& state) {
  Store store;
  OuraTables oura(*store.db);
  tenYearRangeRead(
      state, store,
      [&](int d, const DateTime& date) {
        OuraStressEntity day;
        day.id = "oura_stress_" + std::to_string(d);
        day.date = date;
        day.stressHigh = 3600;
        day.daySummary = "normal";
        oura.upsertStress(day.toCompanion());
      },
      [&](const DateTime& first, const DateTime& last) { return oura.stressForRange(first, last); });
}

// On a shared machine the best of several repetitions is the figure that tells the code's cost.
double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

BENCHMARK(BM_TenYearGarminDailyRangeRead)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest);
BENCHMARK(BM_TenYearOuraStressRangeRead)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", fastest);

}  // namespace
