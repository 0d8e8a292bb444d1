#include "core/features/agent/mcp/initialize_mcp.h"

#include <nlohmann/json.hpp>

#include "core/features/agent/agent/agent.h"
#include "core/features/agent/local/convert_history.h"
#include "core/features/agent/local/local_agent_transport.h"
#include "core/features/agent/mcp/mcp.h"
#include "core/features/scripting/tools/script_tool_host.h"
#include "core/kernel/service_container.h"
#include "core/local_agent_core/llm/llm_provider.h"
#include "core/local_agent_core/tools/tool_aliases.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

// Custom scripts call the same tools as the agent; the host is thread-safe, so any thread may run them.
class McpScriptToolHost final : public ScriptToolHost {
 public:
  explicit McpScriptToolHost(std::shared_ptr<const agent::MCP> mcp) : mcp_(std::move(mcp)) {}
  agent::ToolExecutionResult execute(const std::string& toolName, const Json& arguments) override {
    agent::ToolCall call;
    call.toolName = toolName;
    call.arguments = arguments.is_object() ? arguments : Json::object();
    return mcp_->execute(call);
  }

 private:
  std::shared_ptr<const agent::MCP> mcp_;
};

}  // namespace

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
    c.put<ScriptToolHost>(std::make_shared<McpScriptToolHost>(mcp));
    auto agent = c.put(std::make_shared<Agent>(agent::NotReadyProvider::instance(), mcp,
                                               [](const Json& history) { return convertHistory(history); }));
    setupLocalAgentTransport(agent);
  } catch (const std::exception& e) {
    getLogger().error("Failed to initialize MCP system", e.what());
    throw;
  }
}

}  // namespace kestrun
