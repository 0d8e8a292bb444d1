#pragma once
// Test helper: the scripts of the fixture corpus, and the source a run compiles around a user's script.
#include <string>

#include "core/features/scripting/runtime/runtime.h"

namespace kestrun::script::testing {

// Compiles `source` as package:custom_script/main.dart and runs its `main()`: the text of the value, or
// `errorPrefix` and the text of the error the run ends with.
std::string runScriptMain(const std::string& source, const RunLimits& limits = {}, const std::string& errorPrefix = "");

// tests/fixtures/scripts/<name>
std::string scriptFixture(const std::string& name);

// The prelude, the tool wrappers, the user's script and the entry function `<name>_with_logs`, as a run
// builds them.
std::string generatedScriptSource(const std::string& script, const std::string& name, bool dateScript);

}  // namespace kestrun::script::testing
