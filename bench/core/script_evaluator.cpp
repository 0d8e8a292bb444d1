// Custom scripts through the evaluator, as session loads and script metrics run them: one hr_tss run per
// session map, each on a pooled run thread with a fresh runtime over the cached program. Figure: a hundred
// sessions (target under 100 ms, so a year's sessions evaluate within a second or two).
#include <benchmark/benchmark.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/features/scripting/evaluator/script_evaluator.h"

namespace {

using kestrun::Json;

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(KESTRUN_TEST_FIXTURES) + "/scripts/" + name, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

void BM_EvaluateHrTssOverSessions(benchmark::State& state) {
  kestrun::ScriptEvaluator evaluator;
  const kestrun::CustomKestrunScript script{"bench", "hr_tss", kestrun::CustomScriptType::session,
                                            fixture("hr_tss.dart"), {"garmin.training.duration"}, 5000};
  std::vector<Json> sessions;
  for (int i = 0; i < state.range(0); ++i)
    sessions.push_back({{"id", "s" + std::to_string(i)},
                        {"garmin.training.duration", 1800 + 60 * (i % 90)},
                        {"garmin.training.hr_average", 120 + i % 50},
                        {"garmin.training.distance", 5000.0 + i}});
  for (auto _ : state) {
    auto result = evaluator.evaluate(script, sessions, std::nullopt);
    if (!result.errors.empty()) state.SkipWithError(result.errors[0].c_str());
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EvaluateHrTssOverSessions)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
