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

std::string describeSchema(const MCPToolSchema* schema) {
  if (!schema) return "unknown";
  auto joined = [](const auto& names) {
    std::string out;
    for (const auto& name : names) out += (out.empty() ? "" : ", ") + std::string(name);
    return out;
  };
  std::vector<std::string> properties;
  if (schema->properties.is_object())
    for (auto it = schema->properties.begin(); it != schema->properties.end(); ++it) properties.push_back(it.key());
  std::vector<std::string> parts;
  if (schema->required && !schema->required->empty()) parts.push_back("required: " + joined(*schema->required));
  if (!properties.empty()) parts.push_back("properties: " + joined(properties));
  return "{" + joined(parts) + "}";
}

bool LocalAgentToolHost::isToolRegistered(const std::string& name) const {
  const auto names = registeredToolNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace kestrun::agent
