#pragma once
// Tool records as chat-model definitions for small local models: only model-facing names, one-line
// descriptions for the common tools, and parameter schemas flattened so that nothing nests deeper than a
// flat object (mild) or everything non-scalar becomes a text parameter (strong).
#include <vector>

#include "core/local_agent_core/llm/llm_message_types.h"
#include "core/local_agent_core/tools/mcp_tool.h"

namespace kestrun::agent {

struct ToolSchemaConverter {
  // A property "description" that is not a text throws TypeError.
  static std::vector<LLMToolDefinition> toOnDeviceTools(const std::vector<MCPTool>& tools, bool simplifyToolSchemas);
};

}  // namespace kestrun::agent
