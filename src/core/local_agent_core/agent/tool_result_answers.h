#pragma once
// What becomes of one tool result within a turn: either the user's answer (emitted visualizations, and with
// the small-model workarounds on, the result interpreters and an empty metric query), or the payload the
// model reads in the tool message.
#include <optional>
#include <string>
#include <vector>

#include "core/kernel/json.h"
#include "core/local_agent_core/llm/llm_message_types.h"

namespace kestrun::agent {

class ToolResultInterpreterRegistry;

// `interpreters`: null when the small-model workarounds are off.
std::optional<std::string> directAnswerForToolResult(const std::string& message, const LLMToolCall& call,
                                                     const Json& result, const std::vector<LLMMessage>& messages,
                                                     const ToolResultInterpreterRegistry* interpreters);

// A delivered result shrunk for the model (its "result", else the whole map), or the failure as the model
// should read it.
Json toolResultPayloadForModel(const LLMToolCall& call, const Json& result);

}  // namespace kestrun::agent
