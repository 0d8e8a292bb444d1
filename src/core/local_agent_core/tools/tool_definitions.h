#pragma once
// The built-in tool definitions: the tools the agent core can describe to a model, with their descriptions
// and parameter schemas. Data, kept in the resource "tools/tool_definitions.json".
#include <vector>

#include "core/local_agent_core/llm/llm_message_types.h"

namespace kestrun::agent {

// A new list of the 27 definitions, always in the same order (first "kestrun_query", last "get_skill").
std::vector<LLMToolDefinition> getToolDefinitions();

}  // namespace kestrun::agent
