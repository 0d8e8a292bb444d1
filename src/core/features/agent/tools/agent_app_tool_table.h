#pragma once
// The app's tools in the order the tool host registers them. Each tool's issue fills in its function; an
// entry without one is not registered yet.
#include <string>
#include <vector>

#include "core/features/agent/tools/tool_execution_result.h"

namespace kestrun::agent {

enum class AgentToolClass { read, write };

struct AgentAppTool {
  std::string name;
  ToolFunction function;      // empty until the tool is built
  bool registersLegacyAlias;  // also registered under the alias toolDeprecatedAliases gives, when it gives one
  AgentToolClass toolClass;   // read: queries, lists, gets, run_code; write: creates, changes, deletes
};

const std::vector<AgentAppTool>& agentAppToolTable();

}  // namespace kestrun::agent
