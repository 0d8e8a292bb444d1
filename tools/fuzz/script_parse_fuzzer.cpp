// libFuzzer target for the script parser: any text must compile to a program or one CompileError,
// never crash, hang, recurse without bound or read past its end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/features/scripting/language/program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrun::script;
  std::string text(reinterpret_cast<const char*>(data), size);
  CompileResult result = compileProgram({ScriptSource{"package:custom_script/main.dart", std::move(text)}});
  if (result.isFailure()) (void)result.failure().what();
  return 0;
}
