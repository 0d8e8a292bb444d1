#include "core/local_agent_core/tools/mcp_tool.h"

#include <algorithm>

namespace kestrun::agent {

Json MCPToolSchema::toJson() const {
  Json out = Json::object();
  out["type"] = type;
  out["properties"] = properties;
  if (required) out["required"] = *required;
  return out;
}

Json MCPTool::toJson() const {
  return Json{{"name", name}, {"description", description}, {"inputSchema", inputSchema.toJson()}};
}

bool LocalAgentToolHost::isToolRegistered(const std::string& name) const {
  const auto names = registeredToolNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace kestrun::agent
