#pragma once
// Brings the agent up at start-up: the tool host with the app's tools, the agent over the placeholder
// provider, both in the service container, and the transport that installs the configured provider.
#include <string>
#include <vector>

#include "core/features/agent/tools/agent_app_tool_table.h"

namespace kestrun {

namespace agent {
class MCP;
}

// Registers the function under the name and, when the alias map has a legacy name for it, under that too.
void registerWithAlias(agent::MCP& host, const std::string& name, const agent::ToolFunction& function);
// The table's tools in its order; entries without a function are left out.
void registerAgentTools(agent::MCP& host, const std::vector<agent::AgentAppTool>& table);

// Logs "Failed to initialize MCP system" and rethrows on failure.
void initializeMCP();

}  // namespace kestrun
