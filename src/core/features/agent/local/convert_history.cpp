#include "core/features/agent/local/convert_history.h"

#include <nlohmann/json.hpp>

namespace kestrun {
namespace {

std::string textOr(const Json& entry, const char* key, const std::string& fallback) {
  if (!entry.is_object()) return fallback;
  const auto it = entry.find(key);
  return it != entry.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// "{}" when missing, the text itself when text, else its JSON encoding.
std::string encodedOr(const Json& entry, const char* key) {
  const auto it = entry.find(key);
  if (it == entry.end() || it->is_null()) return "{}";
  if (it->is_string()) return it->get<std::string>();
  return it->dump(-1, ' ', false, Json::error_handler_t::replace);
}

agent::LLMRole roleNamed(const std::string& role) {
  if (role == "assistant") return agent::LLMRole::assistant;
  if (role == "system") return agent::LLMRole::system;
  if (role == "tool") return agent::LLMRole::tool;
  return agent::LLMRole::user;
}

}  // namespace

std::vector<agent::LLMMessage> convertHistory(const Json& history) {
  std::vector<agent::LLMMessage> out;
  if (!history.is_array()) return out;
  for (const Json& entry : history) {
    const std::string role = textOr(entry, "role", "user");
    const std::string content = textOr(entry, "content", "");
    const Json* results = nullptr;
    if (entry.is_object())
      if (auto it = entry.find("toolResults"); it != entry.end() && it->is_array() && !it->empty()) results = &*it;
    if (role == "assistant" && results) {
      std::vector<const Json*> kept;
      std::vector<agent::LLMToolCall> calls;
      for (const Json& result : *results) {
        const std::string id = textOr(result, "toolCallId", "");
        const std::string name = textOr(result, "toolName", "");
        if (id.empty() || name.empty()) continue;
        kept.push_back(&result);
        calls.push_back({id, name, encodedOr(result, "arguments")});
      }
      if (!kept.empty()) {
        out.push_back(agent::LLMMessage::assistant(content.empty() ? std::nullopt : std::optional(content), calls));
        for (size_t i = 0; i < kept.size(); ++i) {
          const Json& result = *kept[i];
          const auto success = result.find("success");
          const bool succeeded = success == result.end() || success->is_null() ||
                                 (success->is_boolean() && success->get<bool>());
          out.push_back(agent::LLMMessage::tool(encodedOr(result, succeeded ? "result" : "error"), calls[i].id,
                                                calls[i].name));
        }
        continue;
      }
    }
    agent::LLMMessage message;
    message.role = roleNamed(role);
    message.content = content;
    out.push_back(std::move(message));
  }
  return out;
}

}  // namespace kestrun
