#pragma once
// What one chat view shows: the conversations it knows, the current one, whether a turn runs, the last
// error and the assistant message the running turn fills. Immutable; a change is a modified copy.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/features/agent/chat/chat_records.h"

namespace kestrun {

struct AgentChatState {
  std::vector<AgentConversation> conversations;
  std::optional<AgentConversation> currentConversation;
  bool isLoading = false;
  std::optional<std::string> error;
  std::optional<std::string> currentProcessingMessageId;

  // A field not given keeps its value; a Settable given as an empty optional clears the field.
  struct Changes {
    std::optional<std::vector<AgentConversation>> conversations{};
    Settable<AgentConversation> currentConversation{};
    std::optional<bool> isLoading{};
    Settable<std::string> error{};
    std::optional<std::string> currentProcessingMessageId{};
    bool clearCurrentProcessingMessageId = false;
  };
  AgentChatState copyWith(Changes changes) const;

  bool operator==(const AgentChatState& other) const;
  size_t hash() const;
};

}  // namespace kestrun
