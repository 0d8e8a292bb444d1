#pragma once
// Mending the tool calls of a model reply before they are validated: the metric query's arguments as small
// models tend to get them wrong (texts instead of lists, metrics buried in filters, a named year or "ever"
// that the range ignores, a superlative without an order), and calls that repeat one another.
#include <string>
#include <vector>

#include "core/local_agent_core/llm/llm_message_types.h"

namespace kestrun::agent {

struct ToolCallRepair {
  // The call, or a new call with the same id and name and repaired arguments. Only metric_query calls (by
  // canonical name) are touched, and only when `enabled`. `message` is the turn's user message. Never throws.
  static LLMToolCall postProcessToolCall(const std::string& message, const LLMToolCall& call, bool enabled);

  // The calls without repeats, order kept. Two calls repeat each other when their canonical tool names and
  // their arguments with every object's keys sorted are equal; arguments that do not parse count as {}.
  static std::vector<LLMToolCall> deduplicateToolCalls(const std::vector<LLMToolCall>& calls);
};

}  // namespace kestrun::agent
