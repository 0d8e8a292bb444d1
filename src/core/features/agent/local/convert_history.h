#pragma once
// The chat's history (a list of message maps) as chat-model messages: assistant entries
// with tool results become the assistant's tool calls followed by one tool message per result.
#include <vector>

#include "core/kernel/json.h"
#include "core/local_agent_core/llm/llm_message_types.h"

namespace kestrun {

// null gives an empty list; entries that are not maps count as user messages without content.
std::vector<agent::LLMMessage> convertHistory(const Json& history);

}  // namespace kestrun
