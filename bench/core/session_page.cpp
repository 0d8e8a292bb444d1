// The session page's graph at open: a stored five-hour 1 Hz ride (hr, speed, power, cadence, altitude,
// distance, GPS, five laps) read by id from both stores, then everything the graph derives from it
// (available metrics, lap colours, chart rows, hover x values, zone and plot bands); the chart rows
// alone; and one pointer move (nearest point and the cursor sync's forwarding).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "core/chart_sync/chart_hover_bus.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/duckdb/duckdb_service.h"
#include "core/data/duckdb/sample_store_access.h"
#include "core/features/training/components/graph/multi_value_graph/multi_value_graph_data.h"
#include "core/features/training/components/graph/multi_value_graph/multi_value_graph_plot_bands.h"
#include "core/features/training/components/graph/multi_value_graph/multi_value_graph_plot_zone_annotations.h"
#include "core/features/training/components/graph/multi_value_graph/session_chart_logic.h"
#include "core/features/training/model/training_session.h"
#include "core/features/training/notifiers/graph_settings_notifier.h"
#include "core/features/training/providers/training_charts_sync_service.h"
#include "core/features/training/session_details/session_details_figures.h"
#include "core/features/training/sessions/save_training_session_use_case.h"
#include "core/features/training/sessions/training_session_queries.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"
#include "synthetic_sessions.h"
#include "temp_stores.h"
#include "core/settings/athlete/athlete_settings_repository.h"

namespace {

using namespace kestrun;
using std::chrono::seconds;

constexpr int kLaps = 5;
constexpr int kLapSeconds = 3600;

TrainingSession fiveHourRide() {
  bench::SyntheticSessionShape shape;
  shape.id = "ride-5h";
  shape.type = "cycling";
  shape.start = DateTime::utc(2024, 6, 8, 7);
  shape.laps = kLaps;
  shape.lapSeconds = kLapSeconds;
  shape.speed = 8.5, shape.speedWave = 1.2;
  shape.heartRate = 138;
  shape.power = 210, shape.powerWave = 45;
  shape.cadence = 88, shape.cadenceWave = 5;
  shape.altitude = 120, shape.altitudeWave = 60;
  shape.latitude = 60.2, shape.longitude = 24.9, shape.latitudeWave = 0.05, shape.longitudeWave = 0.08;
  shape.positionPeriod = 4000;
  return bench::syntheticSession(shape);
}

// The hover bus forwards on the event loop.
void ensureCoreApp() { bench::ensureCoreApp("bench_session_page"); }

struct StoredRide : bench::TempStores {
  StoredRide() {
    registerSamples();
    ServiceContainer::instance().remove<AbstractAthleteSettingsRepository>();
    ServiceContainer::instance().put<AbstractAthleteSettingsRepository>(std::make_shared<bench::DefaultAthleteProfile>());
    saveTrainingSession(*db)(fiveHourRide(), true, true);
  }
};

// What the graph derives when the page opens.
size_t deriveGraph(const TrainingSession& s, const AthleteSettings& athlete, GraphSettingsNotifier& settings) {
  const auto available = MultiValueGraphData::availableVariables(s);
  const auto colors = lapColorsFor(s);
  const auto rows = MultiValueGraphData::prepareChartData(s);
  std::vector<double> xs;
  xs.reserve(rows.size());
  for (const auto& r : rows) xs.push_back(r.x);
  size_t bands = 0;
  for (const auto& key : available)
    bands += MultiValueGraphPlotZoneAnnotations::forVariable(athlete, analytics::OptimalZoneResult{140, 150, 20, 0.7},
                                                             settings, key)
                 .size();
  const auto plot = MultiValueGraphPlotBands::plotRangeAnnotations(0xFF3B82F6u, colors, std::nullopt, std::nullopt, s,
                                                                   std::nullopt, std::nullopt);
  return available.size() + xs.size() + bands + (plot ? plot->vertical.size() : 0);
}

void BM_OpenStoredRideForTheGraph(benchmark::State& state) {
  ensureCoreApp();
  static StoredRide stored;
  GraphSettingsNotifier settings;
  settings.toggleHRZones(true);
  settings.toggleOptimalHRZone(true);
  settings.togglePowerZones(true);
  const AthleteSettings athlete = AthleteSettings::defaultSettings();
  for (auto _ : state) {
    const auto s = getTrainingSessionById(*stored.db, "ride-5h");
    if (!s || s->sessions.empty()) {
      state.SkipWithError("the ride was not read back");
      break;
    }
    benchmark::DoNotOptimize(deriveGraph(*s, athlete, settings));
  }
}
BENCHMARK(BM_OpenStoredRideForTheGraph)->Unit(benchmark::kMillisecond);

// The graph's own share of the open: everything derived from the ride once it is in memory.
void BM_DeriveGraphAtOpen(benchmark::State& state) {
  const auto ride = fiveHourRide();
  GraphSettingsNotifier settings;
  settings.toggleHRZones(true);
  settings.togglePowerZones(true);
  const AthleteSettings athlete = AthleteSettings::defaultSettings();
  for (auto _ : state) benchmark::DoNotOptimize(deriveGraph(ride, athlete, settings));
}
BENCHMARK(BM_DeriveGraphAtOpen)->Unit(benchmark::kMillisecond);

void BM_ChartRowsOfFiveHours(benchmark::State& state) {
  const auto ride = fiveHourRide();
  for (auto _ : state) benchmark::DoNotOptimize(MultiValueGraphData::prepareChartData(ride).size());
  state.counters["rows"] = static_cast<double>(MultiValueGraphData::prepareChartData(ride).size());
}
BENCHMARK(BM_ChartRowsOfFiveHours)->Unit(benchmark::kMillisecond);

// One pointer move over the combined chart: the nearest point of each of two series, the cursor moved to it,
// the hover published and forwarded to three other charts of the page.
void BM_PointerMoveWithSync(benchmark::State& state) {
  ensureCoreApp();
  const auto ride = fiveHourRide();
  const auto rows = MultiValueGraphData::prepareChartData(ride);
  std::vector<double> xs;
  std::vector<PlotPoint> hr, speed;
  for (const auto& r : rows) {
    xs.push_back(r.x);
    hr.push_back({r.x, r.value(GraphVariable::hr)});
    speed.push_back({r.x, r.value(GraphVariable::speed)});
  }
  ServiceContainer::instance().remove<ChartHoverBus>();
  auto bus = ServiceContainer::instance().put(std::make_shared<ChartHoverBus>());
  TrainingChartsSyncService sync(ride.startTime, ride.endTime);
  ChartHoverController self(xs), elevation(xs), rowA(xs), rowB(xs);
  sync.addChartHoverController("single", self);
  sync.addChartHoverController("elevation", elevation);
  sync.addChartHoverController("multi_a", rowA);
  sync.addChartHoverController("multi_b", rowB);
  sync.handleChartTouchDown("single");
  double x = xs.front();
  const double step = (xs.back() - xs.front()) / 997;
  for (auto _ : state) {
    x += step;
    if (x > xs.back()) x = xs.front();
    const auto i = SessionChartLogic::nearestPointIndex(hr, x);
    benchmark::DoNotOptimize(SessionChartLogic::nearestPointIndex(speed, x));
    self.showAtX(hr[*i].x);
    sync.handleChartHover("single", hr[*i].x, hr[*i].y);
    QCoreApplication::processEvents();  // the bus forwards one event-loop turn later
  }
  benchmark::DoNotOptimize(elevation.highlightX());
  sync.dispose();
  ServiceContainer::instance().remove<ChartHoverBus>();
}
BENCHMARK(BM_PointerMoveWithSync)->Unit(benchmark::kMicrosecond);

}  // namespace

