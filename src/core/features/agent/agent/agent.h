#pragma once
// The chat's one door to the agent: runs a chat turn as a stream of chat event records, executes and
// rejects the tool calls the turn announces, cancels, and takes a new chat-model provider. It adds the
// user's data context (integrations with data, sport types) to the message and converts the chat history.
// Lives on the UI thread; tools and the data-context reads run on worker threads.
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/features/agent/agent/sse_event.h"
#include "core/features/agent/mcp/mcp.h"
#include "core/kernel/json.h"
#include "core/local_agent_core/agent/local_agent_loop.h"
#include "core/local_agent_core/llm/llm_message_types.h"

namespace kestrun {

namespace agent {
class LLMProvider;
class LocalAgentTurn;
class LocalConfirmationManager;
class LocalPromptBuilder;
}  // namespace agent

// What a turn reads of the user's data before it starts. Called on a worker thread.
struct AgentDataContext {
  // The integration keys that have data, in the fixed order "oura", "polar", "garmin", "intervals",
  // "apple_health".
  std::function<std::vector<std::string>()> integrationsWithData;
  // The list_sport_types tool function, called directly with an empty map: integration key -> sport types.
  agent::ToolFunction listSportTypes;

  // Over the registered relational store and the landed list_sport_types tool (no sport types without it).
  static AgentDataContext fromServiceContainer();
};

// One chat turn. Emits each record, then `finished` once (after `failed` when the turn failed). Deleting it,
// or calling `cancel`, stops reading the agent's events and ends the turn.
class AgentTurnStream : public QObject {
  Q_OBJECT
 public:
  ~AgentTurnStream() override;
  void cancel();
  bool isFinished() const { return finished_; }
  // The failure that ended the turn, if one did.
  std::exception_ptr failure() const { return failure_; }

 signals:
  void eventReceived(const kestrun::SSEEvent& event);
  void failed(const QString& message);
  void finished();

 private:
  friend class Agent;
  explicit AgentTurnStream(std::string logTag);

  void onAgentEvent(const agent::AgentEvent& event);
  void finish();
  void fail(std::exception_ptr error);
  void logEnd();

  std::string tag_;
  std::chrono::steady_clock::time_point started_;
  Json eventCounts_ = Json::object();
  size_t textChars_ = 0;
  int toolCalls_ = 0;
  std::unique_ptr<agent::LocalAgentTurn> turn_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::exception_ptr failure_;
  bool finished_ = false;
};

class Agent : public QObject {
  Q_OBJECT
 public:
  using HistoryConverter = std::function<std::vector<agent::LLMMessage>(const Json& history)>;
  static constexpr int kDefaultContextSize = 8192;

  // The first loop runs over `provider` with the loop's own defaults.
  Agent(std::shared_ptr<agent::LLMProvider> provider, std::shared_ptr<agent::MCP> mcp, HistoryConverter historyConverter,
        AgentDataContext dataContext = AgentDataContext::fromServiceContainer(),
        agent::LocalAgentLoopOptions firstLoopOptions = {});
  ~Agent() override;

  // `history`: the chat's list of message maps. The conversation's id becomes the current one at once.
  std::unique_ptr<AgentTurnStream> runTurn(const std::optional<ConfirmationResponse>& confirmationResponse,
                                           const std::string& conversationId, const Json& history,
                                           const std::string& message);
  // Always yields a result; the announced call's waiting result is completed with it.
  QFuture<agent::ToolExecutionResult> executeTool(const Json& arguments, const std::string& toolCallId,
                                                  const std::string& toolName);
  QFuture<void> rejectTool(const std::string& toolCallId, const std::optional<std::string>& instructions = {});
  void cancel();
  // Cancels the pending work and builds a new loop; values not given keep what an earlier call stored.
  void updateProvider(std::shared_ptr<agent::LLMProvider> provider, std::optional<int> contextSize = std::nullopt,
                      std::shared_ptr<const agent::LocalPromptBuilder> promptBuilder = nullptr,
                      std::shared_ptr<agent::LocalConfirmationManager> confirmationManager = nullptr);
  void setToolOverrides(agent::ToolOverrides overrides);
  void clearToolOverrides();

  std::shared_ptr<agent::LLMProvider> provider() const { return provider_; }
  const agent::LocalAgentLoop& loop() const { return *loop_; }
  std::shared_ptr<agent::MCP> mcp() const { return mcp_; }
  const std::optional<std::string>& conversationId() const { return conversationId_; }

 private:
  void startLoopTurn(AgentTurnStream* stream, const std::optional<ConfirmationResponse>& confirmationResponse,
                     const std::string& conversationId, const Json& history, const std::string& message,
                     const std::vector<std::string>& integrations, const Json& sportTypes);
  // Completes the loop's waiting result of a finished execution and logs it (steps after the tool ran).
  agent::ToolExecutionResult deliverToolResult(agent::ToolExecutionResult result, int64_t startedMs);

  std::shared_ptr<agent::LLMProvider> provider_;
  std::shared_ptr<agent::MCP> mcp_;
  HistoryConverter historyConverter_;
  AgentDataContext dataContext_;
  std::unique_ptr<agent::LocalAgentLoop> loop_;
  std::optional<int> contextSize_;
  std::shared_ptr<const agent::LocalPromptBuilder> promptBuilder_;
  std::shared_ptr<agent::LocalConfirmationManager> confirmationManager_;
  std::optional<agent::ToolOverrides> toolOverrides_;
  std::optional<std::string> conversationId_;
};

// The readable class name of a provider ("OpenAICompatibleProvider").
std::string providerTypeName(const agent::LLMProvider& provider);

}  // namespace kestrun
