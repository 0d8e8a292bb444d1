// The libFuzzer side of one entry point, chosen at build time by KESTRUN_FUZZ_TARGET.
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_entry_point.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const kestrun::fuzz::EntryPointInfo* entry = [] {
    const auto* found = kestrun::fuzz::findEntryPoint(KESTRUN_FUZZ_TARGET);
    if (!found) {
      std::fprintf(stderr, "no fuzz entry point named %s\n", KESTRUN_FUZZ_TARGET);
      std::abort();
    }
    return found;
  }();
  entry->run(std::span<const uint8_t>(data, size));  // a Finding escapes: libFuzzer reports the abort
  return 0;
}
