// The chart engine at the size of a five-hour activity recorded every second: four series of 18,000 plotted
// rows on the minute axis. A build reads every row's x once, builds and merges the bundles, collects the
// cursor's x values and computes the axes and their titles; a pointer move snaps the cursor, finds each
// series' highlighted spot and builds the tooltip card with its formatted values.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/graph/plot/axis/chart_axis_label_adapter.h"
#include "core/graph/plot/axis/chart_axis_scale.h"
#include "core/graph/plot/chart_hover_controller.h"
#include "core/graph/plot/chart_tooltip_content.h"
#include "core/graph/plot/series_builders/chart_series_factory.h"

namespace {

using namespace kestrun;

constexpr int kRows = 5 * 3600;
const char* const kMetrics[] = {"training.heart_rate", "training.power", "training.cadence", "training.speed"};

class AdvanceMeasurer final : public TextMeasurer {
 public:
  double width(std::string_view text, const ChartTextStyle& style, double scale) const override {
    return static_cast<double>(text.size()) * style.fontSize * 0.6 * scale;
  }
};

struct Chart {
  GraphConfiguration config;
  std::vector<KestrunVariableWithData> series;
  StaticChartThemeColors colors{Brightness::light};
  AdvanceMeasurer measurer;

  Chart() {
    config.xAxisType = XAxisType::minute;
    const DateTime start = DateTime::local(2024, 6, 1, 7);
    for (int s = 0; s < 4; ++s) {
      KestrunVariableWithData v;
      v.variable.key = kMetrics[s];
      v.variable.metric = kMetrics[s];
      v.variable.calculationType = CalculationType::average;
      v.variable.yAxisSide = s < 2 ? YAxisSide::left : YAxisSide::right;
      const std::string valueKey = kestrunVariableSeriesValueKey(v.variable);
      v.seriesData.reserve(kRows);
      for (int i = 0; i < kRows; ++i) {
        Json row = Json::object();
        row["time"] = start.add(std::chrono::seconds(i)).toIso8601String();
        row[valueKey] = 100.0 + (i * (s + 3)) % 57;
        row[v.variable.metric] = row[valueKey];
        row["variable"] = v.variable.metric;
        v.seriesData.push_back(std::move(row));
      }
      series.push_back(std::move(v));
    }
  }
};

struct Built {
  std::vector<PlottedRows> plotted;
  ChartSeriesBundle lines;
  std::vector<double> xValues;
  ChartAxisConfig axis;
  ChartAxisTitles titles;
};

Built buildChart(const Chart& chart) {
  Built b;
  const XAxisType axisType = chart.config.xAxisType;
  const auto mapper = graphXValueMapper(axisType);
  std::vector<ChartSeriesBundle> bundles;
  for (const auto& s : chart.series) {
    b.plotted.push_back(PlottedRows::of(s.seriesData, mapper, axisType, seriesYValueKey(s.variable)));
    for (auto& bundle : ChartSeriesFactory::createBundles(
             {s.variable, s.seriesData, b.plotted.back(), axisType, chart.colors}, true))
      bundles.push_back(std::move(bundle));
  }
  for (auto& bundle : bundles) b.lines = std::move(b.lines).merge(std::move(bundle));
  b.xValues = collectChartXValues(b.plotted);
  b.axis = ChartAxisScale::compute(std::vector<const ChartSeriesBundle*>{&b.lines}, nullptr, mapper, false, std::nullopt, std::nullopt, true, axisType);
  b.titles = ChartAxisLabelAdapter::buildTitles({.availableWidth = 900.0, .axis = b.axis,
                                                 .primaryMetric = std::string(kMetrics[0]),
                                                 .secondaryMetric = std::string(kMetrics[2]),
                                                 .measurer = chart.measurer, .xAxisType = axisType});
  return b;
}

void BM_ChartBuildFourSeriesOf18000Points(benchmark::State& state) {
  const Chart chart;
  for (auto _ : state) {
    Built built = buildChart(chart);
    benchmark::DoNotOptimize(built.titles.left.reservedSize);
    state.PauseTiming();
    built = {};
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ChartBuildFourSeriesOf18000Points)->Unit(benchmark::kMillisecond);

void BM_ChartPointerMove(benchmark::State& state) {
  const Chart chart;
  const Built built = buildChart(chart);
  ChartHoverController controller(built.xValues);
  const std::vector<double> none;
  const ChartTooltipInputs inputs{chart.config, chart.series, built.plotted, chart.series, std::nullopt, none, false,
                                  chart.colors};
  const double first = built.xValues.front(), span = built.xValues.back() - first;
  size_t step = 0;
  for (auto _ : state) {
    // A pointer sweeping the plot, between rows.
    const double x = first + span * static_cast<double>(step++ % 997) / 997.0 + 300;
    controller.showAtX(x);
    controller.updateIndicatorsForBars(built.lines.lines);
    auto card = buildChartTooltip(inputs, controller.nearestXValue(x));
    benchmark::DoNotOptimize(card);
  }
  if (controller.indicators().size() != 4) state.SkipWithError("every series should be highlighted");
}
BENCHMARK(BM_ChartPointerMove)->Unit(benchmark::kMicrosecond);

}  // namespace
