// libFuzzer target for the script runtime: any text is compiled and, when it compiles, its `main` runs
// under a 50 ms deadline and a 16 MB heap. Every run must end (value or ScriptError) without a crash, a
// sanitizer report or outliving its deadline by more than 50 ms. The overrun is measured in the thread's
// CPU time: on a busy machine the wall clock also counts time the fuzzer was not running at all.
#include <time.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "core/features/scripting/language/program.h"
#include "core/features/scripting/runtime/runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrun::script;
  std::string text(reinterpret_cast<const char*>(data), size);
  const char* uri = "package:custom_script/main.dart";
  CompileResult compiled = compileProgram({ScriptSource{uri, std::move(text)}});
  if (compiled.isFailure() || !compiled.value()->topLevelFunction(uri, "main")) return 0;
  RunLimits limits;
  limits.timeout = std::chrono::milliseconds(50);
  limits.maxHeapBytes = 16u << 20;
  limits.maxStringLength = 1u << 20;
  limits.maxCollectionLength = 100000;
  auto cpuNow = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
  };
  auto start = cpuNow();
  {
    Runtime runtime(compiled.value(), limits);
    try {
      Value result = runtime.call(uri, "main", {});
      (void)runtime.toJson(result);
      (void)runtime.toText(result);
    } catch (const ScriptError&) {
    }
  }
  auto elapsed = cpuNow() - start;
  if (elapsed > std::chrono::milliseconds(100)) {
    std::fprintf(stderr, "run took %lld ms, past its 50 ms deadline by more than 50 ms\n",
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
    std::abort();
  }
  return 0;
}
