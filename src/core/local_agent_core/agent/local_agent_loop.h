#pragma once
// Runs the agent's chat turns over one chat-model provider. A turn chooses the tools to offer, builds the
// system prompt, trims the history to the context budget and then runs model steps until the model answers
// without tools: each step collects the streamed reply, recovers and repairs tool calls, validates them (two
// repairs at most), stops for the user's confirmation where a rule demands it, announces each call and waits
// for the caller to hand back its result, and feeds the shrunk result to the model. The loop never runs a
// tool itself. Everything happens on the thread that owns the loop (the UI thread), driven by its event loop.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/kernel/json.h"
#include "core/local_agent_core/events/confirmation_request_data.h"
#include "core/local_agent_core/llm/llm_message_types.h"

namespace kestrun {
class Clock;
}

namespace kestrun::agent {

class LLMProvider;
class LocalAgentToolHost;
class LocalAgentTurn;
class LocalConfirmationManager;
class LocalPromptBuilder;
struct LocalAgentLoopCore;

struct LocalAgentLoopOptions {
  int contextSize = 16384;  // the model's context budget in tokens
  bool simplifyToolSchemas = true;
  // Tool prioritisation, forced tool choice, call patterns, argument repair and result interpreters.
  bool enableSmallModelWorkarounds = true;
  std::shared_ptr<const LocalPromptBuilder> promptBuilder;         // default: built-in texts, no preferences
  std::shared_ptr<LocalConfirmationManager> confirmationManager;   // default: no rules
  std::chrono::milliseconds toolResultTimeout{std::chrono::seconds(120)};
  std::shared_ptr<const Clock> clock;  // default: the process clock
};

struct LocalAgentTurnRequest {
  std::optional<std::vector<std::string>> integrations;
  std::optional<ConfirmationResponsePayload> confirmationResponse;  // set: the answer to a confirmation request
  std::vector<LLMMessage> history;  // oldest first, without a system message
  std::string message;
  std::string requestId;  // sent with every model request of the turn
  std::string sessionId;  // the conversation; binds confirmations to it
  std::optional<std::vector<std::string>> sportTypes;
};

class LocalAgentLoop {
 public:
  static constexpr int kMaxSteps = 30;
  static constexpr int kPromptReserveTokens = 500;

  LocalAgentLoop(std::shared_ptr<LLMProvider> provider, std::shared_ptr<const LocalAgentToolHost> toolHost,
                 LocalAgentLoopOptions options = {});
  ~LocalAgentLoop();
  LocalAgentLoop(const LocalAgentLoop&) = delete;
  LocalAgentLoop& operator=(const LocalAgentLoop&) = delete;

  // A turn that starts on the next pass of the event loop, so the caller can connect to it first. It may
  // outlive the loop.
  std::unique_ptr<LocalAgentTurn> startTurn(LocalAgentTurnRequest request);
  // Hands the result map of an announced tool call to the waiting turn: "status" "success" when the tool ran
  // and its result is delivered, anything else a failure with its text under "error". A late or repeated
  // result is ignored.
  void completeToolResult(const std::string& toolCallId, const Json& result);
  // Cancels the provider's request and completes every waiting tool result as cancelled.
  void cancelPending();

  const LocalAgentLoopOptions& options() const;

  static std::vector<LLMToolCall> deduplicateToolCalls(const std::vector<LLMToolCall>& calls);
  static LLMToolCall postProcessToolCall(const std::string& message, const LLMToolCall& call, bool enabled);
  static bool messageHasWidgetAttachment(const std::string& message);
  static Json compactResultForModel(const Json& value);
  static Json compactRunCodeForModel(const Json& value);

 private:
  std::shared_ptr<LocalAgentLoopCore> core_;
};

}  // namespace kestrun::agent
