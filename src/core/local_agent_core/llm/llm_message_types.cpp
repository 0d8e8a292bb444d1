#include "core/local_agent_core/llm/llm_message_types.h"

#include "core/common/text.h"
#include "core/kernel/errors.h"

namespace kestrun::agent {
namespace {

Json anthropicToolResult(const LLMMessage& message) {
  return Json{{"type", "tool_result"},
              {"tool_use_id", message.toolCallId.value_or("")},
              {"content", message.content.value_or("")}};
}

}  // namespace

Json LLMToolCall::parsedArguments() const {
  Json parsed = Json::parse(arguments, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return Json::object();
  return parsed;
}

std::string LLMToolCall::debugString() const { return "LLMToolCall(id: " + id + ", name: " + name + ")"; }

LLMMessage LLMMessage::system(std::string content) {
  LLMMessage m;
  m.role = LLMRole::system;
  m.content = std::move(content);
  return m;
}

LLMMessage LLMMessage::user(std::string content) {
  LLMMessage m;
  m.role = LLMRole::user;
  m.content = std::move(content);
  return m;
}

LLMMessage LLMMessage::assistant(std::optional<std::string> content, std::optional<std::vector<LLMToolCall>> toolCalls) {
  LLMMessage m;
  m.role = LLMRole::assistant;
  m.content = std::move(content);
  m.toolCalls = std::move(toolCalls);
  return m;
}

LLMMessage LLMMessage::tool(std::string content, std::string toolCallId, std::optional<std::string> toolName) {
  LLMMessage m;
  m.role = LLMRole::tool;
  m.content = std::move(content);
  m.toolCallId = std::move(toolCallId);
  m.toolName = std::move(toolName);
  return m;
}

std::string LLMMessage::debugString() const {
  return "LLMMessage(role: " + enumToString(role) +
         ", content: " + std::to_string(content ? utf16Length(*content) : 0) +
         " chars, toolCalls: " + std::to_string(toolCalls ? toolCalls->size() : 0) + ")";
}

std::string LLMErrorEvent::message() const {
  if (!error) return "Unknown error";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error";
  }
}

Json toOpenAI(const LLMMessage& message) {
  Json out = Json::object();
  out["role"] = toName(message.role);
  const bool callsAssistant = message.role == LLMRole::assistant && message.toolCalls.has_value();
  if (message.content)
    out["content"] = *message.content;
  else if (callsAssistant)
    out["content"] = nullptr;
  else if (message.role == LLMRole::tool)
    out["content"] = "";
  if (callsAssistant) {
    Json calls = Json::array();
    for (const auto& call : *message.toolCalls)
      calls.push_back(Json{{"id", call.id},
                           {"type", "function"},
                           {"function", Json{{"name", call.name}, {"arguments", call.arguments}}}});
    out["tool_calls"] = std::move(calls);
  }
  if (message.role == LLMRole::tool) out["tool_call_id"] = message.toolCallId.value_or("");
  return out;
}

Json toAnthropic(const LLMMessage& message) {
  switch (message.role) {
    case LLMRole::system:
      throw StateError(
          "System messages must be extracted before calling toAnthropic(). The Anthropic provider passes them as "
          "the top-level `system` parameter.");
    case LLMRole::tool:
      return Json{{"role", "user"}, {"content", Json::array({anthropicToolResult(message)})}};
    case LLMRole::assistant:
      if (message.toolCalls && !message.toolCalls->empty()) {
        Json blocks = Json::array();
        if (message.content && !message.content->empty())
          blocks.push_back(Json{{"type", "text"}, {"text", *message.content}});
        for (const auto& call : *message.toolCalls)
          blocks.push_back(
              Json{{"type", "tool_use"}, {"id", call.id}, {"name", call.name}, {"input", call.parsedArguments()}});
        return Json{{"role", "assistant"}, {"content", std::move(blocks)}};
      }
      break;
    case LLMRole::user:
      break;
  }
  return Json{{"role", toName(message.role)}, {"content", message.content.value_or("")}};
}

Json toAnthropicMessages(const std::vector<LLMMessage>& messages) {
  Json out = Json::array();
  for (size_t i = 0; i < messages.size();) {
    if (messages[i].role != LLMRole::tool) {
      out.push_back(toAnthropic(messages[i++]));
      continue;
    }
    Json results = Json::array();
    for (; i < messages.size() && messages[i].role == LLMRole::tool; ++i) results.push_back(anthropicToolResult(messages[i]));
    out.push_back(Json{{"role", "user"}, {"content", std::move(results)}});
  }
  return out;
}

std::optional<std::string> openAiToolChoiceWire(bool hasTools, LLMToolChoice choice) {
  if (!hasTools) return std::nullopt;
  return std::string(toName(choice));
}

}  // namespace kestrun::agent
