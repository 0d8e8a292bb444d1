// Custom metrics of one chart over a year: 365 daily rows, three expression metrics and one session script
// metric (the hr_tss script once per row, run by the script evaluator). Target: under 150 ms warm.
#include <benchmark/benchmark.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/features/custom_metrics/temporal_custom_metric_evaluator.h"
#include "core/features/scripting/evaluator/script_evaluator.h"

namespace {

using namespace kestrun;

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(KESTRUN_TEST_FIXTURES) + "/scripts/" + name, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

class ListedMetrics : public AbstractCustomMetricRepository {
 public:
  std::vector<CustomMetric> metrics;
  std::vector<CustomMetric> getCustomMetrics() override { return metrics; }
  void saveCustomMetric(const CustomMetric&) override {}
  void updateCustomMetric(const CustomMetric&, const CustomMetric&) override {}
  void deleteCustomMetric(const CustomMetric&) override {}
};

class ListedScripts : public AbstractCustomScriptRepository {
 public:
  std::vector<CustomKestrunScript> scripts;
  std::vector<CustomKestrunScript> getScripts() override { return scripts; }
};

CustomMetric metric(const std::string& name, CustomMetricType type, const std::string& expression,
                    std::optional<std::string> scriptId = std::nullopt) {
  CustomMetric m;
  m.id = name;
  m.name = name;
  m.type = type;
  m.expression = expression;
  m.scriptId = std::move(scriptId);
  return m;
}

// state.range(0): 1 with the script metric (one expression uses its value), 0 with the three expressions
// alone, so the script's share shows as the difference. The script runs on the evaluator's run threads: on a
// busy machine the wall time grows well beyond the CPU time of the calling thread.
void BM_OneYearOfCustomMetrics(benchmark::State& state) {
  auto metrics = std::make_shared<ListedMetrics>();
  metrics->metrics = {
      metric("custom.hr_tss", CustomMetricType::script, "custom.hr_tss", "hr"),
      metric("custom.km", CustomMetricType::calculation, "garmin.training.distance / 1000"),
      metric("custom.pace_ratio", CustomMetricType::calculation, "garmin.training.duration / (custom.km + 1)"),
      metric("custom.load", CustomMetricType::calculation,
             state.range(0) ? "custom.hr_tss * 0.8 + custom.km ^ 2 - 3" : "custom.km * 0.8 + custom.km ^ 2 - 3"),
  };
  auto scripts = std::make_shared<ListedScripts>();
  CustomKestrunScript hr{"hr", "hr_tss", ScriptType::session, fixture("hr_tss.dart"),
                         {"garmin.training.duration", "garmin.training.hr_average"}};
  KestrunQuerableMetric output;
  output.variable = "custom.hr_tss";
  hr.resultQuerableVariables = {output};
  scripts->scripts = {hr};

  TemporalCustomMetricServices services;
  services.customMetricRepository = metrics;
  services.customScriptRepository = scripts;
  services.scriptEvaluator = std::make_shared<ScriptEvaluator>();
  services.metricQuery = [](const std::vector<std::string>&, const DateTimeRange&, const MetricQueryOptions&) {
    return std::vector<Json>{};  // the rows below already hold every used metric
  };
  TemporalCustomMetricEvaluator evaluator(services);

  const DateTime start = DateTime::local(2025, 1, 1);
  std::vector<Json> rows;
  for (int i = 0; i < 365; ++i)
    rows.push_back({{"date", start.addDays(i).toIso8601String()},
                    {"garmin.training.duration", 1800 + 60 * (i % 90)},
                    {"garmin.training.hr_average", 120 + i % 50},
                    {"garmin.training.distance", 5000.0 + 10 * i}});
  std::vector<std::string> names{"custom.km", "custom.pace_ratio", "custom.load"};
  if (state.range(0)) names.push_back("custom.hr_tss");
  const DateTimeRange range{start, start.addDays(365)};
  for (auto _ : state) {
    auto result = evaluator.evaluateTemporalMetricsForDateRange(names, range, rows);
    if (result.size() != 365 || !result.back().contains("custom.load")) state.SkipWithError("missing values");
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * 365);
}
BENCHMARK(BM_OneYearOfCustomMetrics)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
