#pragma once
// Provider-independent chat-model records: messages, tool calls, tool definitions, request options and the
// seven events of a streaming request, with the two wire forms the backends speak (OpenAI chat completions
// and Anthropic messages). All are immutable values.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/common/enum_names.h"
#include "core/kernel/json.h"

namespace kestrun::agent {

// Wire names "system", "user", "assistant", "tool".
enum class LLMRole { system, user, assistant, tool };

struct LLMUsage {
  std::optional<int64_t> promptTokens;
  std::optional<int64_t> completionTokens;
  std::optional<int64_t> totalTokens;
  bool operator==(const LLMUsage&) const = default;
};

struct LLMToolCall {
  std::string id;
  std::string name;       // as the model wrote it; aliases are resolved later
  std::string arguments;  // raw JSON text, exactly as streamed

  // The arguments as a JSON object; an empty object when they do not parse to one. Never throws.
  Json parsedArguments() const;
  // "LLMToolCall(id: …, name: …)"
  std::string debugString() const;
  bool operator==(const LLMToolCall&) const = default;
};

struct LLMMessage {
  LLMRole role = LLMRole::user;
  std::optional<std::string> content;  // a tool message carries the tool's result as JSON text
  std::optional<std::vector<LLMToolCall>> toolCalls;  // assistant messages that request tools
  std::optional<std::string> toolCallId;  // tool messages: the call answered
  std::optional<std::string> toolName;    // tool messages: the tool that produced the result
  std::optional<LLMUsage> usage;          // set on the reply of a one-shot completion

  static LLMMessage system(std::string content);
  static LLMMessage user(std::string content);
  static LLMMessage assistant(std::optional<std::string> content,
                              std::optional<std::vector<LLMToolCall>> toolCalls = std::nullopt);
  static LLMMessage tool(std::string content, std::string toolCallId, std::optional<std::string> toolName = {});

  // Never the text itself: "LLMMessage(role: LLMRole.user, content: 5 chars, toolCalls: 0)".
  std::string debugString() const;
  bool operator==(const LLMMessage&) const = default;
};

struct LLMToolDefinition {
  std::string name;
  std::string description;
  Json parameters;  // JSON-Schema object: "type", "properties", optionally "required"
  bool operator==(const LLMToolDefinition&) const = default;
};

// `automatic` is the value named "auto"; `none` is never chosen by this system.
enum class LLMToolChoice { automatic, required, none };

struct LLMCompletionOptions {
  std::optional<double> temperature;
  std::optional<int> maxTokens;
  std::optional<std::string> xKestrunResponseId;  // sent as the header "X-Kestrun-Response-Id"
  LLMToolChoice toolChoice = LLMToolChoice::automatic;
  bool operator==(const LLMCompletionOptions&) const = default;
};

// The seven events of a streaming request. A stream that is not cancelled ends with a done or an error event.
struct LLMTextDeltaEvent {
  std::string text;
};
struct LLMThinkingDeltaEvent {
  std::string text;
};
struct LLMToolCallStartEvent {
  std::string id;
  std::string name;
  int index = 0;  // identifies the call among the calls of this reply
};
struct LLMToolCallDeltaEvent {
  int index = 0;
  std::string argumentsDelta;  // may be empty
};
struct LLMToolCallEndEvent {};
struct LLMDoneEvent {
  std::optional<LLMUsage> usage;
};
struct LLMErrorEvent {
  std::exception_ptr error;  // any error; the stream closes after it
  // The error's text ("Unknown error" for one that is not a standard exception).
  std::string message() const;
};
using LLMStreamEvent = std::variant<LLMTextDeltaEvent, LLMThinkingDeltaEvent, LLMToolCallStartEvent,
                                    LLMToolCallDeltaEvent, LLMToolCallEndEvent, LLMDoneEvent, LLMErrorEvent>;

// OpenAI chat-completions form of one message. Never throws.
Json toOpenAI(const LLMMessage& message);
// Anthropic messages form of one message; a system message throws StateError (the provider sends system
// texts as the top-level `system` parameter).
Json toAnthropic(const LLMMessage& message);
// Anthropic list of a history without system messages; runs of tool messages merge into one user message.
Json toAnthropicMessages(const std::vector<LLMMessage>& messages);
// The request's "tool_choice": nothing when no tools are offered.
std::optional<std::string> openAiToolChoiceWire(bool hasTools, LLMToolChoice choice);

}  // namespace kestrun::agent

namespace kestrun {
template <>
struct EnumNames<agent::LLMRole> {
  static constexpr std::string_view typeName = "LLMRole";
  static constexpr auto names = std::to_array<std::string_view>({"system", "user", "assistant", "tool"});
};
template <>
struct EnumNames<agent::LLMToolChoice> {
  static constexpr std::string_view typeName = "LLMToolChoice";
  static constexpr auto names = std::to_array<std::string_view>({"auto", "required", "none"});
};
}  // namespace kestrun
