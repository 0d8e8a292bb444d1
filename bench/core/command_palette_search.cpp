// The command palette's search for "run" over a ten-year store: 20,000 training sessions (three sports in
// eight contain "run"), 3,650 nights of sleep and 3,650 days of activity, a few hundred tags. One iteration
// is what the palette does after the 100 ms debounce: the generic search, then the entry list (matching
// commands and one entry per found record with its formatted detail line and tag chips). Warm: the store's
// pages are cached after the first iteration.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/data/database/generated/oura_polar_tables.h"
#include "core/data/database/generated/planning_tables.h"
#include "core/data/database/generated/training_tables.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/database/table_ref.h"
#include "core/data/search/generic_search.h"
#include "core/logging/kestrun_logger.h"
#include "core/navigation/command_palette_search.h"

namespace {

using namespace kestrun;

std::string isoDay(const DateTime& day) { return day.toIso8601String().substr(0, 10); }

struct TenYearStore {
  QTemporaryDir dir;
  std::shared_ptr<KestrunDatabase> db;

  TenYearStore() {
    LogManager::setConsoleSink([](const std::string&) {});
    db = std::make_shared<KestrunDatabase>(dir.path().toStdString());
    sql::Database& sql = *db;
    static const char* sports[] = {"running",  "cycling",           "trail running", "walking",
                                   "swimming", "strength training", "treadmill running", "indoor cycling"};
    const DateTime first = DateTime::local(2015, 6, 1);
    sql.transaction([&] {
      AbstractTag race{"k-race", "race", "Race", "kestrun", "#E11D48"};
      TableRef<AbstractTagsTable>(sql).insertRecord(race);
      for (int i = 0; i < 20000; ++i) {
        const DateTime start = first.addDays(i * 3650 / 20000).add(std::chrono::hours(6 + i % 12));
        TrainingSessionEntity s;
        s.id = "session-" + std::to_string(i);
        s.type = sports[i % 8];
        s.integration = i % 3 ? "garmin" : "polar";
        s.day = isoDay(start);
        s.startTime = start;
        s.endTime = start.add(std::chrono::minutes(30 + i % 90));
        s.durationSeconds = (30 + i % 90) * 60;
        s.totalDistance = 4000.0 + (i % 170) * 120.5;
        s.hrAverage = 120 + i % 40;
        s.deviceId = kPlaceholderDeviceId;
        TableRef<TrainingSessionsTable>(sql).insertRecord(s);
        if (i % 50 == 0) {
          Tag t;
          t.id = "tag-" + std::to_string(i);
          t.abstractTagId = "k-race";
          t.startTime = start.startOfDay();
          t.endTime = t.startTime.add(std::chrono::hours(23));
          t.startDay = t.endDay = start.startOfDay();
          t.sessionId = s.id;
          t.integration = "kestrun";
          TableRef<TagsTable>(sql).insertRecord(t);
        }
      }
      for (int d = 0; d < 3650; ++d) {
        const DateTime day = first.addDays(d);
        OuraSleep night;
        night.id = "sleep-" + std::to_string(d);
        night.type = "long_sleep";
        night.day = isoDay(day);
        night.bedtimeStart = day.subtract(std::chrono::hours(1));
        night.bedtimeEnd = day.add(std::chrono::hours(7));
        night.totalSleepDuration = 25000 + d % 3600;
        night.sleepScore = 60 + d % 35;
        TableRef<OuraSleepsTable>(sql).insertRecord(night);
        OuraActivity activity;
        activity.id = "activity-" + std::to_string(d);
        activity.day = day;
        activity.steps = 6000 + d % 9000;
        activity.totalCalories = 2100 + d % 800;
        activity.metSampleTimeStamp = day;
        TableRef<OuraActivitySummaryTable>(sql).insertRecord(activity);
      }
    });
  }
};

TenYearStore& store() {
  static TenYearStore s;
  return s;
}

// The global commands as the palette holds them (labels only matter for matching).
std::vector<Command> globalCommands() {
  std::vector<Command> out;
  for (const char* name :
       {"Create new dashboard", "Edit dashboard", "Add widget", "Rename dashboard", "Delete dashboard",
        "Import dashboard", "Export dashboard", "Refresh Polar integration", "Refresh Oura integration",
        "Refresh Garmin integration", "Refresh Polar for time range", "Refresh Oura for time range",
        "Refresh Intervals integration", "Refresh Intervals for time range", "Import training file (.tcx, .fit)",
        "Custom metrics", "Manage tags", "Race results", "Open settings", "Refresh settings", "Refresh integrations"}) {
    Command c;
    c.name = name;
    c.action = [] {};
    out.push_back(c);
  }
  return out;
}

void BM_PaletteSearchRun(benchmark::State& state) {
  TenYearStore& s = store();
  const PaletteCommandIndex commands(globalCommands());
  const PaletteFormats formats;
  const PaletteRecordOpener opener = [](const PaletteRecord&) { return std::function<void()>([] {}); };
  const auto ask = createAskAICommand("run", [] {});
  size_t entries = 0;
  (void)searchGenericRecords(*s.db, "run");  // warm
  for (auto _ : state) {
    const std::vector<GenericSearchRecord> results = searchGenericRecords(*s.db, "run");
    const std::vector<Command> list = paletteEntriesForQuery(ask, commands, "run", results, formats, opener);
    entries = list.size();
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_PaletteSearchRun)->Unit(benchmark::kMillisecond);

}  // namespace


namespace {

// The two halves of an iteration: the store's search, and the entries made from its records.
void BM_PaletteSearchRecordsOnly(benchmark::State& state) {
  TenYearStore& s = store();
  for (auto _ : state) benchmark::DoNotOptimize(searchGenericRecords(*s.db, "run").size());
}
BENCHMARK(BM_PaletteSearchRecordsOnly)->Unit(benchmark::kMillisecond);

void BM_PaletteEntriesOnly(benchmark::State& state) {
  const std::vector<GenericSearchRecord> results = searchGenericRecords(*store().db, "run");
  const PaletteCommandIndex commands(globalCommands());
  const PaletteRecordOpener opener = [](const PaletteRecord&) { return std::function<void()>([] {}); };
  for (auto _ : state)
    benchmark::DoNotOptimize(paletteEntriesForQuery(std::nullopt, commands, "run", results, {}, opener).size());
}
BENCHMARK(BM_PaletteEntriesOnly)->Unit(benchmark::kMillisecond);

}  // namespace
