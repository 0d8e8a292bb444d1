// The session graph's charts painted offscreen at 1200 px for a five-hour 1 Hz ride with five laps: the
// combined chart (heart rate left, speed right) and the stacked chart (four rows), each built from the
// graph's inputs and drawn as the widget shows it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cmath>

#include "core/features/training/components/graph/multi_value_graph/multi_value_graph_data.h"
#include "core/features/training/model/training_session.h"
#include "core/features/training/notifiers/graph_settings_notifier.h"
#include "ui/features/training/components/graph/multi_value_graph/training_multi_value_multi_graph_plot.h"
#include "ui/features/training/components/graph/multi_value_graph/training_multi_value_single_graph_plot.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace {

using namespace kestrun;
using std::chrono::seconds;

void ensureApp() {
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_session_graph_painting";
    static char* argv[] = {name, nullptr};
    auto* a = new QApplication(argc, argv);
    ThemeManager::instance().install();
    return a;
  }();
  (void)app;
}

TrainingSession fiveHourRide() {
  const DateTime start = DateTime::utc(2024, 6, 8, 7);
  const DateTime end = start.add(seconds(5 * 3600));
  TrainingSession s("ride-5h", "cycling", "garmin", start.startOfDay(), start, end, seconds(5 * 3600));
  TrainingSubSession segment("segment", start, end, s.duration);
  double distance = 0;
  for (int k = 0; k < 5; ++k) {
    const DateTime lapStart = start.add(seconds(k * 3600));
    Lap lap("lap-" + std::to_string(k), lapStart, lapStart.add(seconds(3600)), seconds(3600));
    for (int i = 0; i < 3600; ++i) {
      const double t = k * 3600 + i;
      const DateTime at = lapStart.add(seconds(i));
      const double speed = 8.5 + 1.2 * std::sin(t / 211.0) + 0.4 * std::sin(t / 7.0);
      distance += speed;
      lap.hrSamples.insert(at, static_cast<int64_t>(138 + 12 * std::sin(t / 300.0) + 3 * std::sin(t / 11.0)));
      lap.speedSamples.insert(at, speed);
      lap.paceSamples.insert(at, 1000 / speed);
      lap.powerSamples.insert(at, 210 + 45 * std::sin(t / 53.0) + 30 * std::sin(t / 5.0));
      lap.altitudeSamples.insert(at, 120 + 60 * std::sin(t / 1800.0));
      lap.distanceSamples.insert(at, distance);
    }
    segment.laps.push_back(std::move(lap));
  }
  s.sessions = {segment};
  return s;
}

struct Fixture {
  TrainingSession ride = fiveHourRide();
  GraphSettingsNotifier settings{MultiValueGraphData::availableVariables(ride)};
  std::shared_ptr<const std::vector<MultiValueGraphRow>> rows =
      std::make_shared<const std::vector<MultiValueGraphRow>>(MultiValueGraphData::prepareChartData(ride));
  SessionChartInputs inputs(std::vector<std::string> visible) {
    SessionChartInputs in;
    in.rows = rows;
    in.startTime = rows->front().timestamp;
    in.session = &ride;
    in.lapColors = {0xFFF44336, 0xFFE91E63, 0xFF9C27B0, 0xFF673AB7, 0xFF3F51B5};
    in.visibleVariables = std::move(visible);
    in.axisSides = {{"speed", YAxisSide::right}};
    in.settings = &settings;
    return in;
  }
};

void BM_PaintCombinedChart(benchmark::State& state) {
  ensureApp();
  Fixture f;
  TrainingMultiValueSingleGraphPlot chart(f.inputs({"hr", "speed"}));
  chart.resize(1200, 400);
  for (auto _ : state) {
    chart.setInputs(f.inputs({"hr", "speed"}));
    benchmark::DoNotOptimize(chart.grab().width());
  }
}
BENCHMARK(BM_PaintCombinedChart)->Unit(benchmark::kMillisecond);

void BM_PaintStackedChart(benchmark::State& state) {
  ensureApp();
  Fixture f;
  TrainingMultiValueMultiGraphPlot chart(f.inputs({"hr", "speed", "pace", "power"}));
  chart.resize(1200, 800);
  for (auto _ : state) {
    chart.setInputs(f.inputs({"hr", "speed", "pace", "power"}));
    benchmark::DoNotOptimize(chart.grab().width());
  }
}
BENCHMARK(BM_PaintStackedChart)->Unit(benchmark::kMillisecond);

}  // namespace
