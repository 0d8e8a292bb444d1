#include "core/features/agent/data/conversation_metadata.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/common/text.h"
#include "core/features/agent/chat/chat_records.h"
#include "core/kernel/errors.h"

namespace kestrun {
namespace {

const Json& member(const Json& map, const char* key) {
  static const Json null;
  const auto it = map.find(key);
  return it == map.end() ? null : *it;
}

std::string requiredText(const Json& map, const char* key) {
  const Json& v = member(map, key);
  if (!v.is_string()) throw TypeError(std::string("Index entry: \"") + key + "\" is not a text");
  return v.get<std::string>();
}

DateTime requiredTime(const Json& map, const char* key) {
  return DateTime::parse(requiredText(map, key));
}

}  // namespace

ConversationMetadata ConversationMetadata::fromConversation(const AgentConversation& conversation) {
  ConversationMetadata m;
  m.id = conversation.id;
  m.title = conversation.title;
  m.createdAt = conversation.createdAt;
  m.updatedAt = conversation.updatedAt;
  m.messageCount = static_cast<int64_t>(conversation.messages.size());
  if (!conversation.messages.empty()) {
    const std::string& content = conversation.messages.back()->content;
    m.preview = utf16Length(content) > kPreviewLength ? utf16Prefix(content, kPreviewLength) + "..." : content;
  }
  return m;
}

Json ConversationMetadata::toJson() const {
  Json out = Json::object();
  out["id"] = id;
  out["title"] = title;
  out["createdAt"] = createdAt.toIso8601String();
  out["updatedAt"] = updatedAt.toIso8601String();
  out["preview"] = preview ? Json(*preview) : Json(nullptr);
  out["messageCount"] = messageCount;
  return out;
}

ConversationMetadata ConversationMetadata::fromJson(const Json& map) {
  if (!map.is_object()) throw TypeError("Index entry is not a JSON object");
  ConversationMetadata m;
  m.id = requiredText(map, "id");
  m.title = requiredText(map, "title");
  m.createdAt = requiredTime(map, "createdAt");
  m.updatedAt = requiredTime(map, "updatedAt");
  const Json& preview = member(map, "preview");
  if (preview.is_string()) m.preview = preview.get<std::string>();
  else if (!preview.is_null()) throw TypeError("Index entry: \"preview\" is neither a text nor null");
  const Json& count = member(map, "messageCount");
  if (!count.is_number_integer()) throw TypeError("Index entry: \"messageCount\" is not an integer");
  m.messageCount = count.get<int64_t>();
  return m;
}

void sortNewestFirst(std::vector<ConversationMetadata>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ConversationMetadata& a, const ConversationMetadata& b) { return a.updatedAt > b.updatedAt; });
}

}  // namespace kestrun
