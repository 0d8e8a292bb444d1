#pragma once
// Which tools a turn offers the model. Small local models do badly with many tools, so with the small-model
// workarounds on, each user message of the conversation picks a handful by keywords; without them every
// model-facing tool is offered. Also the recent-context text the prompt and the keyword tests read, and the
// test for an attached widget.
#include <string>
#include <vector>

#include "core/local_agent_core/llm/llm_message_types.h"
#include "core/local_agent_core/tools/mcp_tool.h"

namespace kestrun::agent {

struct ToolSelection {
  // The registry's tools that the host has registered and that models may be offered, in registry order.
  static std::vector<MCPTool> loadModelFacingTools(const LocalAgentToolHost& host);

  // The non-blank user messages of the history (untrimmed), oldest first, then the message (always).
  static std::vector<std::string> toolSelectionMessages(const std::string& message,
                                                        const std::vector<LLMMessage>& history);
  // The union of the candidates of every text, first occurrence first; never the todo tools.
  static std::vector<MCPTool> selectToolsForMessages(const std::vector<std::string>& texts,
                                                     const std::vector<MCPTool>& tools, bool smallModelWorkarounds);
  // One of 45 keywords as a plain substring of the lower-case text.
  static bool hasToolIntent(const std::string& text);
  // The few tools a text asks for, by the first keyword rule that applies.
  static std::vector<MCPTool> prioritizeOnDeviceTools(const std::string& text, const std::vector<MCPTool>& tools);
  // The last four non-blank user and assistant messages of the history, then the message, one per line.
  static std::string messageWithRecentContext(const std::string& message, const std::vector<LLMMessage>& history);
  // The attached context holds an object with "type": "widget".
  static bool messageHasWidgetAttachment(const std::string& message);

  // "[LocalAgent] Tool selection: msg=\"…\" mcpTools=N bm25Selected=N intent=… → advertised=N […]"
  static std::string selectionLogLine(const std::string& message, size_t modelFacingCount, size_t selectedCount,
                                      bool intent, const std::vector<LLMToolDefinition>& offered);
};

}  // namespace kestrun::agent
