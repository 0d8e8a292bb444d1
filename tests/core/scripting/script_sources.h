#pragma once
// Test helper: the scripts of the fixture corpus, and the source a run compiles around a user's script.
#include <string>

namespace kestrun::script::testing {

// tests/fixtures/scripts/<name>
std::string scriptFixture(const std::string& name);

// The prelude, the tool wrappers, the user's script and the entry function `<name>_with_logs`, as a run
// builds them.
std::string generatedScriptSource(const std::string& script, const std::string& name, bool dateScript);

}  // namespace kestrun::script::testing
