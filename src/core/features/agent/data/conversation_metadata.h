#pragma once
// One entry of the chat history index: what the history menus and the search show of a stored conversation
// without reading the conversation itself.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {

class AgentConversation;

struct ConversationMetadata {
  static constexpr size_t kPreviewLength = 100;  // UTF-16 code units kept before "..."

  std::string id;
  std::string title;
  DateTime createdAt;
  DateTime updatedAt;
  std::optional<std::string> preview;  // start of the last message's content; none without messages
  int64_t messageCount = 0;

  static ConversationMetadata fromConversation(const AgentConversation& conversation);

  // Exactly the six keys, in this order; "preview" is written as null when absent.
  Json toJson() const;
  // Strict: text id and title, ISO-8601 times, text or null preview, integer count. Throws otherwise.
  static ConversationMetadata fromJson(const Json& map);

  bool operator==(const ConversationMetadata&) const = default;
};

// Newest `updatedAt` first; entries of equal time keep their order.
void sortNewestFirst(std::vector<ConversationMetadata>& entries);

}  // namespace kestrun
