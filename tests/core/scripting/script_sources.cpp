#include "script_sources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/features/scripting/language/program.h"

namespace kestrun::script::testing {

std::string scriptFixture(const std::string& name) {
  std::ifstream in(std::string(KESTRUN_TEST_FIXTURES) + "/scripts/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// The source a run compiles: prelude, tool wrappers, the user's text and the entry function.
std::string generatedScriptSource(const std::string& script, const std::string& name, bool dateScript) {
  std::string entry =
      dateScript
          ? "      dynamic " + name +
                "_with_logs(Function logCallback, Function toolCallback, dynamic historicalData) async {\n"
                "        logger = Logger(logCallback);\n        _toolExecutor = toolCallback;\n"
                "        final rawResult = " + name + "(historicalData);\n"
                "        final originalResult = rawResult is Future ? await rawResult : rawResult;\n"
                "        return originalResult;\n      }\n      "
          : "      dynamic " + name +
                "_with_logs(Function logCallback, Function toolCallback, dynamic params) async {\n"
                "        logger = Logger(logCallback);\n        _toolExecutor = toolCallback;\n"
                "        final rawResult = " + name + "(params);\n"
                "        final originalResult = rawResult is Future ? await rawResult : rawResult;\n"
                "        if (originalResult is Map<String, dynamic>) {\n          return originalResult;\n"
                "        } else {\n          return {'result': originalResult};\n        }\n      }\n      ";
  return scriptFixture("prelude.dart") + scriptFixture("tool_wrappers.dart") + "\n\n" + script + "\n\n" + entry + "\n";
}

std::string runScriptMain(const std::string& source, const RunLimits& limits, const std::string& errorPrefix) {
  const char* uri = "package:custom_script/main.dart";
  CompileResult compiled = compileProgram({{uri, source}});
  if (compiled.isFailure()) {
    ADD_FAILURE() << compiled.failure().what();
    return std::string("compile error: ") + compiled.failure().what();
  }
  Runtime runtime(compiled.value(), limits);
  try {
    return runtime.toText(runtime.call(uri, "main", {})).toStdString();
  } catch (const ScriptError& error) {
    return errorPrefix + error.what();
  }
}

}  // namespace kestrun::script::testing
