// Chart series processing of the sizes the graph widgets meet: a five-hour activity recorded every second
// on the minute axis, ten years of daily rows on the date (gaps filled), week and month axes, and a
// ten-year cumulative series carried to the range end. Each iteration processes a fresh copy of the rows
// (the copy itself is not timed), as the graph controller hands its rows over.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "core/graph/data_processors/series_data_processor.h"
#include "core/logging/kestrun_logger.h"

namespace {

using namespace kestrun;

std::vector<Json> perSecondRows() {
  std::vector<Json> rows;
  const DateTime start = DateTime::local(2024, 6, 1, 7);
  for (int s = 0; s < 5 * 3600; ++s) {
    Json row = Json::object();
    row["time"] = start.add(std::chrono::seconds(s)).toIso8601String();
    row["training.heart_rate"] = 120 + s % 40;
    rows.push_back(std::move(row));
  }
  return rows;
}

// Ten years of one row per day (with every tenth day missing, so gap filling has work), newest first as the
// query returns them.
std::vector<Json> dailyRows() {
  std::vector<Json> rows;
  const DateTime first = DateTime::local(2015, 1, 1);
  for (int d = 3649; d >= 0; --d) {
    if (d % 10 == 5) continue;
    Json row = Json::object();
    row["date"] = first.addDays(d).toIso8601String();
    row["training.distance"] = 8000.0 + d % 50 * 10;
    row["training.duration"] = 3600;
    rows.push_back(std::move(row));
  }
  return rows;
}

GraphConfiguration chart(XAxisType axis, bool fillGaps, const DateTime& start, const DateTime& end) {
  GraphConfiguration c;
  c.id = "bench";
  c.xAxisType = axis;
  c.showMissingPoints = fillGaps;
  c.timeRange = KestrunTimeRange{start, end, KestrunTimeRangeQuickSelection::custom};
  return c;
}

KestrunVariable seriesOf(const char* metric, CalculationType calc) {
  KestrunVariable v;
  v.key = metric;
  v.metric = metric;
  v.calculationType = calc;
  return v;
}

void run(benchmark::State& state, const std::vector<Json>& rows, const GraphConfiguration& config,
         const KestrunVariable& variable, size_t expectedSeriesRows) {
  LogManager::setConsoleSink([](const std::string&) {});
  size_t produced = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Json> copy = rows;
    state.ResumeTiming();
    auto result = SeriesDataProcessor::processVariableData(config.showMissingPoints, config, std::move(copy), variable);
    produced = result.seriesData.size();
    state.PauseTiming();
    result = {};
    state.ResumeTiming();
  }
  if (produced != expectedSeriesRows)
    state.SkipWithError(("wrong series row count " + std::to_string(produced)).c_str());
  state.counters["rows"] = static_cast<double>(rows.size());
}

const DateTime kFirstDay = DateTime::local(2015, 1, 1);
const DateTime kLastDay = kFirstDay.addDays(3649);  // 28 December 2024

void BM_SeriesMinuteAxisFiveHoursPerSecond(benchmark::State& state) {
  static const auto rows = perSecondRows();
  run(state, rows,
      chart(XAxisType::minute, false, DateTime::local(2024, 6, 1, 6), DateTime::local(2024, 6, 1, 13)),
      seriesOf("training.heart_rate", CalculationType::average), rows.size());
}
BENCHMARK(BM_SeriesMinuteAxisFiveHoursPerSecond)->Unit(benchmark::kMillisecond);

void BM_SeriesDateAxisTenYearsFilled(benchmark::State& state) {
  static const auto rows = dailyRows();
  run(state, rows, chart(XAxisType::date, true, kFirstDay, kLastDay),
      seriesOf("training.distance", CalculationType::sum), 3650);
}
BENCHMARK(BM_SeriesDateAxisTenYearsFilled)->Unit(benchmark::kMillisecond);

void BM_SeriesWeekAxisTenYears(benchmark::State& state) {
  static const auto rows = dailyRows();
  run(state, rows, chart(XAxisType::week, false, kFirstDay, kLastDay),
      seriesOf("training.distance", CalculationType::sum), 522);
}
BENCHMARK(BM_SeriesWeekAxisTenYears)->Unit(benchmark::kMillisecond);

void BM_SeriesMonthAxisTenYears(benchmark::State& state) {
  static const auto rows = dailyRows();
  run(state, rows, chart(XAxisType::month, false, kFirstDay, kLastDay),
      seriesOf("training.distance", CalculationType::sum), 120);
}
BENCHMARK(BM_SeriesMonthAxisTenYears)->Unit(benchmark::kMillisecond);

// Running totals over ten years, the last 30 days of the range after the last row carried forward.
void BM_SeriesCumulativeTenYearsCarried(benchmark::State& state) {
  static const auto rows = dailyRows();
  run(state, rows, chart(XAxisType::date, true, kFirstDay, kLastDay.addDays(30)),
      seriesOf("training.distance", CalculationType::cumulative), 3650 - 365 + 30);
}
BENCHMARK(BM_SeriesCumulativeTenYearsCarried)->Unit(benchmark::kMillisecond);

}  // namespace
