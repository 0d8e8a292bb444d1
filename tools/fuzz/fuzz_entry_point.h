#pragma once
// Fuzz entry points. Each takes any bytes and must end in a result or an error of the kinds its code
// documents; a crash, another exception or a result that is not whole is a finding. Entry points register
// themselves, so the libFuzzer targets and the replay test pick up a new file without more wiring:
//
//   KESTRUN_FUZZ_ENTRY_POINT(tcx, "tcx") {   // name, seed folder under tools/fuzz/seeds
//     ... use `input` ...
//   }
#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrun::fuzz {

using EntryPoint = void (*)(std::span<const uint8_t> input);

struct EntryPointInfo {
  std::string name;    // the libFuzzer target is "<name>_fuzzer"
  std::string corpus;  // seed folder under tools/fuzz/seeds
  EntryPoint run;
};

// In name order.
std::vector<EntryPointInfo> entryPoints();
const EntryPointInfo* findEntryPoint(std::string_view name);

struct Registration {
  Registration(const char* name, const char* corpus, EntryPoint run);
};

// Thrown by an entry point when the code under test misbehaved without crashing. It derives from none of
// the documented error kinds, so no entry point catches it by mistake.
class Finding : public std::exception {
 public:
  explicit Finding(std::string what) : what_(std::move(what)) {}
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  std::string what_;
};

}  // namespace kestrun::fuzz

#define KESTRUN_FUZZ_ENTRY_POINT(name, corpus)                                                        \
  static void kestrunFuzzEntry_##name(std::span<const uint8_t> input);                                \
  static const ::kestrun::fuzz::Registration kestrunFuzzRegistration_##name(#name, corpus,            \
                                                                           &kestrunFuzzEntry_##name); \
  static void kestrunFuzzEntry_##name(std::span<const uint8_t> input)
