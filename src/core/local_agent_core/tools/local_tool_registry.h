#pragma once
// The tools a model can be described: the installed configuration's schemas (or the built-in definitions),
// the built-in "get_skill" when missing, and canonical copies of legacy-only entries. Built on first use and
// kept until invalidateCache. Safe from any thread.
#include <memory>
#include <vector>

#include "core/local_agent_core/tools/mcp_tool.h"

namespace kestrun::agent {

class LocalToolRegistry {
 public:
  static std::shared_ptr<const std::vector<MCPTool>> getAllTools();
  // Called whenever a configuration is installed, so the next getAllTools rebuilds.
  static void invalidateCache();
};

}  // namespace kestrun::agent
