#pragma once
// What a loop shares with its turns: the provider, the tool host and the helpers built over them, the
// model-facing tool list, the waiting tool results and the tool batches saved for confirmation. Turns hold it
// by shared pointer, so a turn may outlive the loop that started it.
#include <QPointer>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/local_agent_core/agent/local_agent_loop.h"
#include "core/local_agent_core/agent/local_agent_turn.h"
#include "core/local_agent_core/agent/tool_call_patterns.h"
#include "core/local_agent_core/agent/tool_result_interpreters.h"
#include "core/local_agent_core/agent/tool_validator.h"
#include "core/local_agent_core/tools/mcp_tool.h"

namespace kestrun::agent {

struct LocalAgentLoopCore {
  struct WaitingResult {
    QPointer<LocalAgentTurn> turn;
    uint64_t token = 0;  // tells a replaced entry from the turn's current one
  };
  struct StashedConfirmation {
    std::string turnMessage;
    std::vector<LLMMessage> messages;  // as they stood after the assistant's tool-call message
    std::vector<LLMToolCall> calls;
    std::vector<LLMToolDefinition> offered;
  };

  LocalAgentLoopCore(std::shared_ptr<LLMProvider> provider, std::shared_ptr<const LocalAgentToolHost> toolHost,
                     LocalAgentLoopOptions options);

  // Loaded at the first turn and kept for the loop's life.
  const std::vector<MCPTool>& modelFacingTools();
  uint64_t registerWaiting(const std::string& toolCallId, LocalAgentTurn* turn);
  // Removes the entry only when it is still the one registered under `token`.
  void removeWaiting(const std::string& toolCallId, uint64_t token);

  std::shared_ptr<LLMProvider> provider;
  std::shared_ptr<const LocalAgentToolHost> toolHost;
  LocalAgentLoopOptions options;
  ToolValidator validator;
  ToolCallPatternRegistry patterns;
  ToolResultInterpreterRegistry interpreters;
  std::map<std::string, WaitingResult> waiting;
  std::map<std::string, StashedConfirmation> stashed;

 private:
  std::optional<std::vector<MCPTool>> modelFacing_;
  uint64_t nextToken_ = 1;
};

}  // namespace kestrun::agent
