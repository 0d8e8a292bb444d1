#include "core/features/agent/ui/state/agent_chat_state.h"

#include <functional>

#include "core/common/json_text.h"

namespace kestrun {

AgentChatState AgentChatState::copyWith(Changes changes) const {
  AgentChatState s = *this;
  if (changes.conversations) s.conversations = std::move(*changes.conversations);
  if (changes.currentConversation) s.currentConversation = std::move(*changes.currentConversation);
  if (changes.isLoading) s.isLoading = *changes.isLoading;
  if (changes.error) s.error = std::move(*changes.error);
  if (changes.clearCurrentProcessingMessageId) s.currentProcessingMessageId.reset();
  else if (changes.currentProcessingMessageId) s.currentProcessingMessageId = std::move(changes.currentProcessingMessageId);
  return s;
}

bool AgentChatState::operator==(const AgentChatState& other) const {
  return conversations == other.conversations && currentConversation == other.currentConversation &&
         isLoading == other.isLoading && error == other.error &&
         currentProcessingMessageId == other.currentProcessingMessageId;
}

size_t AgentChatState::hash() const {
  size_t h = 0;
  for (const auto& c : conversations) h = hashCombine(h, c.hash());
  h = hashCombine(h, currentConversation ? currentConversation->hash() : 0x51u);
  h = hashCombine(h, isLoading ? 1u : 2u);
  h = hashCombine(h, error ? std::hash<std::string>()(*error) : 0x53u);
  return hashCombine(h, currentProcessingMessageId ? std::hash<std::string>()(*currentProcessingMessageId) : 0x57u);
}

}  // namespace kestrun
