// Script runs: text that compiles and has a `main` runs under a 50 ms deadline and a 16 MB heap. Every run
// ends in a value or a ScriptError and never outlives its deadline by more than 50 ms. The overrun is
// measured in the thread's CPU time: on a busy machine the wall clock also counts time the run was not
// scheduled at all.
#include <time.h>

#include <chrono>
#include <string>

#include "core/features/scripting/language/program.h"
#include "core/features/scripting/runtime/runtime.h"
#include <nlohmann/json.hpp>
#include "fuzz/fuzz_entry_point.h"

namespace {

std::chrono::nanoseconds threadCpuTime() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

}  // namespace

KESTRUN_FUZZ_ENTRY_POINT(script_run, "scripts") {
  using namespace kestrun::script;
  std::string text(reinterpret_cast<const char*>(input.data()), input.size());
  const char* uri = "package:custom_script/main.dart";
  CompileResult compiled = compileProgram({ScriptSource{uri, std::move(text)}});
  if (compiled.isFailure() || !compiled.value()->topLevelFunction(uri, "main")) return;
  RunLimits limits;
  limits.timeout = std::chrono::milliseconds(50);
  limits.maxHeapBytes = 16u << 20;
  limits.maxStringLength = 1u << 20;
  limits.maxCollectionLength = 100000;
  const auto start = threadCpuTime();
  {
    Runtime runtime(compiled.value(), limits);
    try {
      Value result = runtime.call(uri, "main", {});
      (void)runtime.toJson(result);
      (void)runtime.toText(result);
    } catch (const ScriptError&) {
    }
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(threadCpuTime() - start);
  if (elapsed > std::chrono::milliseconds(100))
    throw kestrun::fuzz::Finding("run took " + std::to_string(elapsed.count()) +
                                 " ms, past its 50 ms deadline by more than 50 ms");
}
