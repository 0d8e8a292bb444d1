#pragma once
// Text files that come with the agent core (prompt texts, tool definitions), by their path below the core's
// folder ("prompts/texts/core.md"). A missing file is a build fault: it throws StateError.
#include <string>

namespace kestrun::agent {

// The file's text; one final line break is dropped.
std::string builtInResourceText(const std::string& path);

}  // namespace kestrun::agent
