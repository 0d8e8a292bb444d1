#pragma once
// Shortens the history sent to the model to the tokens left after the system prompt: whole exchanges go,
// oldest first, and an assistant's tool calls never lose their results.
#include <vector>

#include "core/local_agent_core/llm/llm_message_types.h"

namespace kestrun::agent {

class ContextTrimmer {
 public:
  // Characters / 4, rounded up; each message counts 16 characters plus its texts.
  static int estimateTokens(const std::vector<LLMMessage>& messages);
  // A new list. Keeps the first system message's group and the last group holding a user message; drops the
  // other groups oldest first until the rest fits. A budget below 1 keeps everything.
  static std::vector<LLMMessage> trim(const std::vector<LLMMessage>& messages, int budget);
};

// Keyword tests of a user's text.
struct LocalQueryClassifier {
  static bool isGraphRequest(const std::string& text);
  // A computation that suits the code sandbox.
  static bool isRunCodeRequest(const std::string& text);
};

}  // namespace kestrun::agent
