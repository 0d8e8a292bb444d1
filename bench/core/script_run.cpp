// Running scripts: a fresh runtime per run over a cached program, as the evaluator does. Figures: a
// five-hour per-second ride (normalised power, heart-rate zones, 30-s rolling maximum, plus hr_tss; the
// input converted in every run; target under 40 ms and 64 MB), one hr_tss session run, and the
// interpreter's speed on a tight loop and on method-heavy code.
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

// The process's peak resident memory so far (the ride runs first, so it is the ride's peak).
double peakResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

std::shared_ptr<const Program> compile(const std::string& text) {
  CompileResult result = compileProgram({{kMain, text}});
  return result.isSuccess() ? result.value() : nullptr;
}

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
  // Prelude and tool wrappers as a run compiles them, both scripts, and an entry with the log callback.
  auto program = compile(fixture("prelude.dart") + fixture("tool_wrappers.dart") + "\n" + fixture("ride_metrics.dart") + "\n" +
                         fixture("hr_tss.dart") +
                         "\nmain(Function log, Function tool, session) {\n  logger = Logger(log);\n  _toolExecutor = tool;\n"
                         "  return {...hr_tss(session), ...ride_metrics(session)};\n}\n");
  if (!program) {
    state.SkipWithError("the ride script does not compile");
    return;
  }
  kestrun::Json session = fiveHourRide(static_cast<int>(state.range(0)));
  int64_t logged = 0;
  for (auto _ : state) {
    Runtime runtime(program);
    Value log = runtime.function("log", BridgedFunction([&](Runtime&, std::vector<Value>) {
                                   ++logged;
                                   return Value();
                                 }));
    Value tool = runtime.function("tool", BridgedFunction([](Runtime&, std::vector<Value>) { return Value(); }));
    benchmark::DoNotOptimize(runtime.toJson(runtime.call(kMain, "main", {log, tool, runtime.fromJson(session)})));
  }
  if (logged != state.iterations()) state.SkipWithError("the ride script did not log once per run");
  state.counters["samples"] = static_cast<double>(state.range(0));
  state.counters["peak_rss_MB"] = peakResidentMegabytes();
}
BENCHMARK(BM_RunFiveHourRide)->Arg(5 * 3600)->Unit(benchmark::kMillisecond);

void BM_RunHrTssSession(benchmark::State& state) {
  auto program = compile(fixture("hr_tss.dart"));
  kestrun::Json session = {{"garmin.training.duration", 3600.0}, {"garmin.training.hr_average", 150}};
  for (auto _ : state) {
    Runtime runtime(program);
    benchmark::DoNotOptimize(runtime.toJson(runtime.call(kMain, "hr_tss", {runtime.fromJson(session)})));
  }
}
BENCHMARK(BM_RunHrTssSession)->Unit(benchmark::kMicrosecond);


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
