// Script text: any text compiles to a program or ends in one CompileError, never a crash, a hang or
// unbounded recursion. Run with `-dict=tools/fuzz/script_parse.dict` for faster coverage.
#include <string>

#include "core/features/scripting/language/program.h"
#include "fuzz/fuzz_entry_point.h"

KESTRUN_FUZZ_ENTRY_POINT(script_parse, "scripts") {
  using namespace kestrun::script;
  std::string text(reinterpret_cast<const char*>(input.data()), input.size());
  CompileResult result = compileProgram({ScriptSource{"package:custom_script/main.dart", std::move(text)}});
  if (result.isFailure()) (void)result.failure().what();
}
