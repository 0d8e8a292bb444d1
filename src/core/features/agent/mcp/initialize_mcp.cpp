#include "core/features/agent/mcp/initialize_mcp.h"

#include <nlohmann/json.hpp>

#include "core/features/agent/agent/agent.h"
#include "core/features/agent/local/convert_history.h"
#include "core/features/agent/local/local_agent_transport.h"
#include "core/features/agent/mcp/mcp.h"
#include "core/kernel/service_container.h"
#include "core/local_agent_core/llm/llm_provider.h"
#include "core/local_agent_core/tools/tool_aliases.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {

void registerWithAlias(agent::MCP& host, const std::string& name, const agent::ToolFunction& function) {
  host.registerTool(name, function);
  const agent::ToolAliasMap aliases = agent::toolDeprecatedAliases();  // read at this moment
  if (const std::string* legacy = aliases.find(name)) host.registerTool(*legacy, function);
}

void registerAgentTools(agent::MCP& host, const std::vector<agent::AgentAppTool>& table) {
  for (const auto& tool : table) {
    if (!tool.function) continue;
    if (tool.registersLegacyAlias)
      registerWithAlias(host, tool.name, tool.function);
    else
      host.registerTool(tool.name, tool.function);
  }
}

void initializeMCP() {
  try {
    ServiceContainer& c = ServiceContainer::instance();
    auto mcp = std::make_shared<agent::MCP>();
    registerAgentTools(*mcp, agent::agentAppToolTable());
    c.put(mcp);
    auto agent = c.put(std::make_shared<Agent>(agent::NotReadyProvider::instance(), mcp,
                                               [](const Json& history) { return convertHistory(history); }));
    setupLocalAgentTransport(agent);
  } catch (const std::exception& e) {
    getLogger().error("Failed to initialize MCP system", e.what());
    throw;
  }
}

}  // namespace kestrun
