#include "core/local_agent_core/tools/tool_definitions.h"

#include "core/kernel/errors.h"
#include "core/local_agent_core/built_in_resource.h"

namespace kestrun::agent {
namespace {

std::vector<LLMToolDefinition> readDefinitions() {
  const Json list = Json::parse(builtInResourceText("tools/tool_definitions.json"));
  std::vector<LLMToolDefinition> out;
  for (const auto& entry : list)
    out.push_back({entry.at("name").get<std::string>(), entry.at("description").get<std::string>(),
                   entry.at("parameters")});
  return out;
}

}  // namespace

std::vector<LLMToolDefinition> getToolDefinitions() {
  static const std::vector<LLMToolDefinition> definitions = readDefinitions();
  return definitions;
}

}  // namespace kestrun::agent
