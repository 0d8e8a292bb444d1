// Compiling the generated source of a 200-line user script (prelude and tool wrappers included):
// target under 1 ms per compilation once warm. Also the cache hit that repeated runs take.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "core/features/scripting/language/program.h"
#include "core/features/scripting/language/program_cache.h"

namespace {

using namespace kestrun::script;

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(KESTRUN_TEST_FIXTURES) + "/scripts/" + name, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// hr_tss plus helpers in the style users write, 200 lines in all.
std::string userScript() {
  std::string script = fixture("hr_tss.dart");
  int lines = static_cast<int>(std::count(script.begin(), script.end(), '\n'));
  for (int i = 0; lines < 200; ++i) {
    std::string n = std::to_string(i);
    script += "\n/// Rolling mean of one metric over the day rows.\n"
              "double rollingMean" + n + "(List<Map<String, dynamic>> rows, String key, {int window = 7}) {\n"
              "  final values = <double>[];\n"
              "  for (final row in rows.reversed.take(window)) {\n"
              "    final v = row[key];\n"
              "    if (v is num && !v.isNaN) values.add(v.toDouble());\n"
              "  }\n"
              "  if (values.isEmpty) return 0.0;\n"
              "  logger.logWithLabel('mean " + n + "', '${values.length} values of $key');\n"
              "  return values.fold<double>(0.0, (a, b) => a + b) / values.length;\n"
              "}\n";
    lines += 12;
  }
  return script;
}

std::string generatedSource() {
  return fixture("prelude.dart") + fixture("tool_wrappers.dart") + "\n\n" + userScript() +
         "\n\n      dynamic hr_tss_with_logs(Function logCallback, Function toolCallback, dynamic params) async {\n"
         "        logger = Logger(logCallback);\n        _toolExecutor = toolCallback;\n"
         "        final rawResult = hr_tss(params);\n"
         "        final originalResult = rawResult is Future ? await rawResult : rawResult;\n"
         "        if (originalResult is Map<String, dynamic>) {\n          return originalResult;\n"
         "        } else {\n          return {'result': originalResult};\n        }\n      }\n      \n";
}

void BM_CompileGeneratedSource(benchmark::State& state) {
  std::vector<ScriptSource> files{{"package:custom_script/main.dart", generatedSource()}};
  if (compileProgram(files).isFailure()) state.SkipWithError(compileProgram(files).failure().what());
  for (auto _ : state) benchmark::DoNotOptimize(compileProgram(files));
  state.counters["bytes"] = static_cast<double>(files[0].text.size());
}
BENCHMARK(BM_CompileGeneratedSource)->Unit(benchmark::kMicrosecond);

void BM_CachedProgram(benchmark::State& state) {
  std::vector<ScriptSource> files{{"package:custom_script/main.dart", generatedSource()}};
  ProgramCache cache;
  cache.compile(files);
  for (auto _ : state) benchmark::DoNotOptimize(cache.compile(files));
}
BENCHMARK(BM_CachedProgram)->Unit(benchmark::kMicrosecond);

// Pathological text (long runs of `<` and parentheses) stays linear.
void BM_CompilePathological(benchmark::State& state) {
  std::string text = "main() => ";
  for (int i = 0; i < state.range(0); ++i) text += "a < b < (c, ";
  std::vector<ScriptSource> files{{"package:custom_script/main.dart", text}};
  for (auto _ : state) benchmark::DoNotOptimize(compileProgram(files));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CompilePathological)->Range(1 << 8, 1 << 14)->Complexity()->Unit(benchmark::kMicrosecond);

}  // namespace
