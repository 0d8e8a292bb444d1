#include "core/local_agent_core/tools/local_tool_registry.h"

#include <algorithm>
#include <mutex>

#include "core/common/ordered_map.h"
#include "core/kernel/errors.h"
#include "core/local_agent_core/config/agent_config.h"
#include "core/local_agent_core/config/agent_config_service.h"
#include "core/local_agent_core/tools/tool_aliases.h"
#include "core/local_agent_core/tools/tool_definitions.h"

namespace kestrun::agent {
namespace {

struct Cache {
  std::mutex mutex;
  std::shared_ptr<const std::vector<MCPTool>> tools;
};

Cache& cache() {
  static Cache c;
  return c;
}

MCPTool toolFrom(const std::string& name, const std::string& description, const Json& parameters) {
  MCPToolSchema schema;
  const auto properties = parameters.find("properties");
  if (properties != parameters.end() && properties->is_object()) schema.properties = *properties;
  const auto required = parameters.find("required");
  if (required != parameters.end() && required->is_array()) {
    std::vector<std::string> names;
    for (const auto& entry : *required)
      names.push_back(entry.is_string() ? entry.get<std::string>() : entry.dump());
    schema.required = std::move(names);
  }
  return MCPTool{name, description, std::move(schema)};
}

std::vector<MCPTool> buildTools() {
  InsertionOrderedMap<MCPTool> tools;
  const auto config = AgentConfigService::instance()->configIfLoaded();
  const std::vector<LLMToolDefinition> builtIn = getToolDefinitions();
  if (config && !config->tools.schemas.empty()) {
    for (const auto& schema : config->tools.schemas)
      tools.set(schema.name, toolFrom(schema.name, schema.description, schema.parameters));
  } else {
    for (const auto& definition : builtIn)
      tools.set(definition.name, toolFrom(definition.name, definition.description, definition.parameters));
  }
  if (!tools.contains("get_skill")) {
    auto skill = std::find_if(builtIn.begin(), builtIn.end(), [](const auto& d) { return d.name == "get_skill"; });
    if (skill == builtIn.end()) throw StateError("get_skill schema missing");
    tools.set(skill->name, toolFrom(skill->name, skill->description, skill->parameters));
  }
  for (const auto& [canonical, legacy] : toolDeprecatedAliases()) {
    const MCPTool* legacyTool = tools.find(legacy);
    if (legacyTool && !tools.contains(canonical)) {
      MCPTool copy = *legacyTool;
      copy.name = canonical;
      tools.set(canonical, std::move(copy));
    }
  }
  std::vector<MCPTool> out;
  for (const auto& [name, tool] : tools) out.push_back(tool);
  return out;
}

}  // namespace

std::shared_ptr<const std::vector<MCPTool>> LocalToolRegistry::getAllTools() {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  if (!c.tools) c.tools = std::make_shared<const std::vector<MCPTool>>(buildTools());
  return c.tools;
}

void LocalToolRegistry::invalidateCache() {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  c.tools.reset();
}

}  // namespace kestrun::agent
