#include "core/local_agent_core/agent/stream_collection.h"

#include <algorithm>

#include "core/common/text.h"
#include "core/local_agent_core/agent/text_tool_call_parser.h"
#include "core/local_agent_core/local_agent_logger.h"

namespace kestrun::agent {
namespace {

constexpr double kStepTemperature = 0.1;
constexpr int kMaxTokensWithTools = 4096;
constexpr int kMaxTokensWithoutTools = 16384;

// A tool message without the JSON key "error" in its content (or without content) answered successfully.
bool hasSuccessfulToolResult(const std::vector<LLMMessage>& messages) {
  return std::any_of(messages.begin(), messages.end(), [](const LLMMessage& m) {
    return m.role == LLMRole::tool && (!m.content || !textContains(*m.content, "\"error\""));
  });
}

}  // namespace

LLMCompletionOptions stepCompletionOptions(const std::vector<LLMMessage>& messages, bool offersTools,
                                           bool smallModelWorkarounds, const std::string& requestId) {
  LLMCompletionOptions options;
  options.temperature = kStepTemperature;
  options.maxTokens = offersTools ? kMaxTokensWithTools : kMaxTokensWithoutTools;
  options.xKestrunResponseId = requestId;
  options.toolChoice = offersTools && smallModelWorkarounds && !hasSuccessfulToolResult(messages)
                           ? LLMToolChoice::required
                           : LLMToolChoice::automatic;
  return options;
}

std::optional<std::string> StreamCollector::add(const LLMStreamEvent& event) {
  std::optional<std::string> live;
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, LLMDoneEvent>) {
          ++doneEvents_;
        } else if constexpr (std::is_same_v<E, LLMThinkingDeltaEvent>) {
          reasoning_ += e.text;
          ++thinkingDeltas_;
        } else if constexpr (std::is_same_v<E, LLMToolCallStartEvent>) {
          if (!calls_.count(e.index)) order_.push_back(e.index);
          calls_[e.index] = Accumulator{e.id, e.name, {}};
          ++toolStarts_;
        } else if constexpr (std::is_same_v<E, LLMToolCallDeltaEvent>) {
          if (const auto it = calls_.find(e.index); it != calls_.end()) it->second.arguments += e.argumentsDelta;
          ++toolArgDeltas_;
        } else if constexpr (std::is_same_v<E, LLMTextDeltaEvent>) {
          text_ += e.text;
          if (streamLive_ && !e.text.empty()) {
            live = e.text;
            streamed_ = true;
          }
          ++textDeltas_;
        }
      },
      event);
  return live;
}

std::vector<LLMToolCall> StreamCollector::recoveredFrom(const std::string& text, const char* source) const {
  std::vector<LLMToolCall> calls = TextToolCallParser::tryParse(text, offered_);
  if (!calls.empty())
    getLogger().d("[LocalAgent] Recovered " + std::to_string(calls.size()) + " tool call(s) from assistant " + source);
  else if (TextToolCallParser::containsToolLikeMarkup(text))
    getLogger().w(std::string("[LocalAgent] Assistant ") + source +
                  " looked like a tool call but could not be parsed. modelOutput=" + modelOutputForDiagnostics(text));
  return calls;
}

CollectedResponse StreamCollector::finish() {
  CollectedResponse reply;
  reply.text = text_;
  reply.streamedLive = streamed_;
  for (int index : order_) {
    const Accumulator& a = calls_.at(index);
    reply.toolCalls.push_back({a.id, a.name, a.arguments});
  }
  const bool offersTools = !offered_.empty();
  if (offersTools && reply.toolCalls.empty()) {
    reply.toolCalls = recoveredFrom(text_, "text");
    if (reply.toolCalls.empty() && !reasoning_.empty()) reply.toolCalls = recoveredFrom(reasoning_, "reasoning");
  }
  const std::string summary =
      "[LocalAgent] Provider stream collected: textChars=" + std::to_string(utf16Length(text_)) +
      ", textDeltas=" + std::to_string(textDeltas_) + ", thinkingChars=" + std::to_string(utf16Length(reasoning_)) +
      ", thinkingDeltas=" + std::to_string(thinkingDeltas_) + ", toolStarts=" + std::to_string(toolStarts_) +
      ", toolArgDeltas=" + std::to_string(toolArgDeltas_) + ", toolCalls=" + std::to_string(reply.toolCalls.size()) +
      ", doneEvents=" + std::to_string(doneEvents_) + ", toolsAdvertised=" + (offersTools ? "true" : "false");
  if (!text_.empty() || !reply.toolCalls.empty())
    getLogger().d(summary);
  else
    getLogger().w(summary + "; provider returned no usable content");
  return reply;
}

}  // namespace kestrun::agent
