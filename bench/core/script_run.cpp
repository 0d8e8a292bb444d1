// Running scripts: a fresh runtime per run over a cached program, as the evaluator does. Figures:
// one hr_tss session run, and the interpreter's speed on a tight loop and on method-heavy code.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/features/scripting/language/program.h"
#include "core/features/scripting/runtime/runtime.h"

namespace {

using namespace kestrun::script;
const char* kMain = "package:custom_script/main.dart";

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(KESTRUN_TEST_FIXTURES) + "/scripts/" + name, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::shared_ptr<const Program> compile(const std::string& text) {
  CompileResult result = compileProgram({{kMain, text}});
  return result.isSuccess() ? result.value() : nullptr;
}

void BM_RunHrTssSession(benchmark::State& state) {
  auto program = compile(fixture("hr_tss.dart"));
  kestrun::Json session = {{"garmin.training.duration", 3600.0}, {"garmin.training.hr_average", 150}};
  for (auto _ : state) {
    Runtime runtime(program);
    benchmark::DoNotOptimize(runtime.toJson(runtime.call(kMain, "hr_tss", {runtime.fromJson(session)})));
  }
}
BENCHMARK(BM_RunHrTssSession)->Unit(benchmark::kMicrosecond);

// A five-hour ride sampled every second: heart rate, power and cadence as lists in the session map.
kestrun::Json fiveHourRide(int seconds) {
  kestrun::Json hr = kestrun::Json::array(), power = kestrun::Json::array(), cadence = kestrun::Json::array();
  uint64_t state = 88172645463325252ULL;
  auto noise = [&state](int spread) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<int>(state % static_cast<uint64_t>(2 * spread + 1)) - spread;
  };
  for (int t = 0; t < seconds; ++t) {
    int effort = (t / 600) % 3;  // ten-minute blocks of easy, steady and hard riding
    hr.push_back(125 + effort * 18 + noise(6));
    power.push_back(std::max(0, 150 + effort * 70 + noise(40)));
    cadence.push_back(t % 900 < 30 ? 0 : 85 + noise(8));
  }
  return {{"garmin.training.duration", seconds * 1.0},
          {"garmin.training.hr_average", 148},
          {"samples.heart_rate", hr},
          {"samples.power", power},
          {"samples.cadence", cadence}};
}

void BM_RunFiveHourRide(benchmark::State& state) {
  auto program = compile(fixture("ride_metrics.dart") + "\n" + fixture("hr_tss.dart") +
                         "\nclass Logger { log(m) {} }\nfinal logger = Logger();\n"
                         "main(session) => {...hr_tss(session), ...ride_metrics(session)};\n");
  if (!program) {
    state.SkipWithError("the ride script does not compile");
    return;
  }
  kestrun::Json session = fiveHourRide(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Runtime runtime(program);
    benchmark::DoNotOptimize(runtime.toJson(runtime.call(kMain, "main", {runtime.fromJson(session)})));
  }
  state.counters["samples"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_RunFiveHourRide)->Arg(5 * 3600)->Unit(benchmark::kMillisecond);

void BM_RunTightLoop(benchmark::State& state) {
  auto program = compile("main(n) { var s = 0; for (var i = 0; i < n; i++) { s += i % 7; } return s; }");
  for (auto _ : state) {
    Runtime runtime(program);
    benchmark::DoNotOptimize(runtime.call(kMain, "main", {Value::integer(state.range(0))}));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RunTightLoop)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RunCollections(benchmark::State& state) {
  auto program = compile(
      "main(n) {\n"
      "  final rows = [for (var i = 0; i < n; i++) {'date': i, 'value': i * 1.5}];\n"
      "  final values = rows.map((r) => r['value'] as double).where((v) => v > 10).toList();\n"
      "  return values.fold(0.0, (a, b) => a + b) / values.length;\n"
      "}\n");
  for (auto _ : state) {
    Runtime runtime(program);
    benchmark::DoNotOptimize(runtime.call(kMain, "main", {Value::integer(state.range(0))}));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RunCollections)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
