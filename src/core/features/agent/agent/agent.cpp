#include "core/common/text.h"
#include "core/features/agent/agent/agent.h"

#include <nlohmann/json.hpp>

#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include "core/common/json_text.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/domain_type.h"
#include "core/features/agent/tools/agent_app_tool_table.h"
#include "core/features/agent/tools/agent_tool_call_logger.h"
#include "core/kernel/clock.h"
#include "core/kernel/error_text.h"
#include "core/kernel/errors.h"
#include "core/kernel/future_callbacks.h"
#include "core/kernel/service_container.h"
#include "core/local_agent_core/agent/local_agent_turn.h"
#include "core/local_agent_core/agent/local_confirmation_manager.h"
#include "core/local_agent_core/agent/local_prompt_builder.h"
#include "core/local_agent_core/events/agent_event.h"
#include "core/local_agent_core/llm/llm_provider.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

using Millis = std::chrono::milliseconds;

int64_t steadyMillis() {
  return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Dart's String.length: UTF-16 code units.

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

std::string listText(const std::vector<std::string>& items) { return "[" + joined(items) + "]"; }

struct TurnContext {
  std::vector<std::string> integrations;
  Json sportTypes = Json::object();
  std::exception_ptr error;  // carried back as it was thrown, not wrapped by the future
};

std::string taggedMessage(const std::string& message, const TurnContext& context) {
  const bool hasSportTypes = context.sportTypes.is_object() && !context.sportTypes.empty();
  if (context.integrations.empty() && !hasSportTypes) return message;
  std::string out = "<user_query>" + message + "</user_query>";
  if (!context.integrations.empty()) out += " integrations: " + joined(context.integrations);
  if (hasSportTypes) out += " sport_types: " + valueToText(context.sportTypes);
  return out;
}

agent::ToolExecutionResult errorResult(const std::string& toolName, const Json& arguments,
                                       const std::string& toolCallId, std::string error) {
  agent::ToolExecutionResult r;
  r.toolName = toolName;
  r.error = std::move(error);
  r.timestamp = clock().now();
  r.arguments = arguments;
  r.toolCallId = toolCallId;
  return r;
}

}  // namespace

// ---- data context ----

AgentDataContext AgentDataContext::fromServiceContainer() {
  AgentDataContext context;
  context.integrationsWithData = [] {
    return getIntegrationsBasedOnDbData(*ServiceContainer::instance().find<KestrunDatabase>());
  };
  for (const auto& tool : agent::agentAppToolTable())
    if (tool.name == "list_sport_types") context.listSportTypes = tool.function;
  if (!context.listSportTypes) context.listSportTypes = [](const Json&) { return Json::object(); };
  return context;
}

// ---- turn stream ----

AgentTurnStream::AgentTurnStream(std::string logTag) : tag_(std::move(logTag)), started_(std::chrono::steady_clock::now()) {}

AgentTurnStream::~AgentTurnStream() {
  *alive_ = false;
  if (!finished_) {
    finished_ = true;
    logEnd();
  }
  if (turn_) QObject::disconnect(turn_.get(), nullptr, this, nullptr);
  turn_.reset();  // ends the turn silently
}

void AgentTurnStream::cancel() {
  if (finished_) return;
  finished_ = true;
  if (turn_) {
    QObject::disconnect(turn_.get(), nullptr, this, nullptr);
    turn_.reset();
  }
  logEnd();
}

void AgentTurnStream::onAgentEvent(const agent::AgentEvent& event) {
  const std::string name(toName(event.type));
  eventCounts_[name] = eventCounts_.value(name, 0) + 1;
  if (event.delta) textChars_ += utf16Length(*event.delta);
  if (event.tool) ++toolCalls_;
  emit eventReceived(agentEventToSse(event));
}

void AgentTurnStream::logEnd() {
  const auto elapsed = std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - started_).count();
  getLogger().debug(tag_ + " Turn ended: elapsedMs=" + std::to_string(elapsed) + ", textChars=" +
                    std::to_string(textChars_) + ", toolCalls=" + std::to_string(toolCalls_) +
                    ", events=" + valueToText(eventCounts_));
}

void AgentTurnStream::finish() {
  if (finished_) return;
  finished_ = true;
  logEnd();
  emit finished();
}

void AgentTurnStream::fail(std::exception_ptr error) {
  if (finished_) return;
  finished_ = true;
  failure_ = error;
  const auto elapsed = std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - started_).count();
  getLogger().error(tag_ + " Turn stream failed after " + std::to_string(elapsed) + "ms", exceptionMessage(error));
  logEnd();
  const auto alive = alive_;
  emit failed(QString::fromStdString(errorTextForm(error)));
  if (*alive) emit finished();
}

// ---- agent ----

Agent::Agent(std::shared_ptr<agent::LLMProvider> provider, std::shared_ptr<agent::MCP> mcp,
             HistoryConverter historyConverter, AgentDataContext dataContext,
             agent::LocalAgentLoopOptions firstLoopOptions)
    : provider_(std::move(provider)),
      mcp_(std::move(mcp)),
      historyConverter_(std::move(historyConverter)),
      dataContext_(std::move(dataContext)),
      loop_(std::make_unique<agent::LocalAgentLoop>(provider_, std::make_shared<agent::McpToolHost>(mcp_),
                                                    std::move(firstLoopOptions))) {}

Agent::~Agent() = default;

std::unique_ptr<AgentTurnStream> Agent::runTurn(const std::optional<ConfirmationResponse>& confirmationResponse,
                                                const std::string& conversationId, const Json& history,
                                                const std::string& message) {
  conversationId_ = conversationId;
  std::unique_ptr<AgentTurnStream> stream(new AgentTurnStream("[Agent][" + conversationId.substr(0, 8) + "]"));
  const AgentDataContext context = dataContext_;
  // Read one after the other, off the UI thread.
  QFuture<TurnContext> read = QtConcurrent::run([context] {
    TurnContext values;
    try {
      if (context.integrationsWithData) values.integrations = context.integrationsWithData();
      if (context.listSportTypes) values.sportTypes = context.listSportTypes(Json::object());
    } catch (...) {
      values.error = std::current_exception();
    }
    return values;
  });
  AgentTurnStream* target = stream.get();
  QPointer<Agent> self(this);
  auto start = [self, target, confirmationResponse, conversationId, history, message](TurnContext values) {
    if (values.error) {
      target->fail(values.error);
      return;
    }
    if (!self) {
      target->fail(std::make_exception_ptr(StateError("The agent is gone")));
      return;
    }
    try {
      self->startLoopTurn(target, confirmationResponse, conversationId, history, message, values.integrations,
                          values.sportTypes);
    } catch (...) {
      target->fail(std::current_exception());
    }
  };
  // A read that finished before this point would continue at once: always go through the event loop, so
  // the caller connects to the stream first.
  whenFinished(
      target, read,
      [target, start](TurnContext values) {
        QMetaObject::invokeMethod(target, [start, values] { start(values); }, Qt::QueuedConnection);
      },
      [target](std::exception_ptr error) {
        QMetaObject::invokeMethod(target, [target, error] { target->fail(error); }, Qt::QueuedConnection);
      });
  return stream;
}

void Agent::startLoopTurn(AgentTurnStream* stream, const std::optional<ConfirmationResponse>& confirmationResponse,
                          const std::string& conversationId, const Json& history, const std::string& message,
                          const std::vector<std::string>& integrations, const Json& sportTypes) {
  if (stream->finished_) return;  // the listener left before the turn started
  const TurnContext context{integrations, sportTypes, nullptr};
  const size_t historyLength = history.is_array() ? history.size() : 0;
  getLogger().debug(stream->tag_ + " Turn started: messageChars=" + std::to_string(utf16Length(message)) +
                    ", history=" + std::to_string(historyLength) + ", integrations=" + listText(integrations) +
                    ", sportTypes=" + valueToText(sportTypes));
  agent::LocalAgentTurnRequest request;
  if (!integrations.empty()) request.integrations = integrations;
  request.confirmationResponse = coreConfirmationResponse(confirmationResponse);
  request.history = historyConverter_ ? historyConverter_(history) : std::vector<agent::LLMMessage>{};
  request.message = taggedMessage(message, context);
  request.requestId = conversationId + ":" + std::to_string(clock().now().microsecondsSinceEpoch());
  request.sessionId = conversationId;

  stream->turn_ = loop_->startTurn(std::move(request));
  QObject::connect(stream->turn_.get(), &agent::LocalAgentTurn::eventEmitted, stream,
                   [stream](const agent::AgentEvent& event) { stream->onAgentEvent(event); });
  QObject::connect(stream->turn_.get(), &agent::LocalAgentTurn::finished, stream, [stream] { stream->finish(); });
}

QFuture<agent::ToolExecutionResult> Agent::executeTool(const Json& arguments, const std::string& toolCallId,
                                                       const std::string& toolName) {
  const int64_t started = steadyMillis();
  if (!conversationId_) {
    getLogger().error("Cannot execute tool: no active conversation");
    auto result = errorResult(toolName, arguments, toolCallId, "No active conversation. Please start a new conversation.");
    agent::AgentToolCallLogger::logFromExecutionResult(steadyMillis() - started, result, toolCallId, toolName);
    return QtFuture::makeReadyFuture(std::move(result));
  }
  const agent::ToolCall call{toolName, arguments, toolCallId};
  const auto mcp = mcp_;
  const auto overrides = toolOverrides_;
  QFuture<agent::ToolExecutionResult> ran = QtConcurrent::run([mcp, call, overrides] {
    return mcp->execute(call, overrides ? &*overrides : nullptr);
  });
  return ran.then(this, [this, started](agent::ToolExecutionResult result) {
    return deliverToolResult(std::move(result), started);
  });
}

agent::ToolExecutionResult Agent::deliverToolResult(agent::ToolExecutionResult result, int64_t startedMs) {
  const std::string toolCallId = result.toolCallId.value_or("");
  try {
    Json map = result.toJson();
    if (result.toolName == "run_code") map["result"] = agent::LocalAgentLoop::compactRunCodeForModel(map["result"]);
    const Json& value = map["result"];
    const std::string size = value.is_array() || value.is_object() ? std::to_string(value.size()) : "-";
    std::string keys;
    for (const auto& [key, v] : map.items()) keys += (keys.empty() ? "" : ", ") + key;
    getLogger().debug("[Agent] Completing tool result: toolCallId=" + toolCallId +
                      ", status=success, resultType=" + std::string(map.type_name()) + ", resultSize=" + size +
                      ", keys=[" + keys + "]");
    map["status"] = "success";
    loop_->completeToolResult(toolCallId, map);
  } catch (const std::exception& e) {
    getLogger().error("Error executing tool during streaming", e.what());
    loop_->completeToolResult(toolCallId, Json{{"error", e.what()}, {"status", "error"}});
    auto failed = errorResult(result.toolName, result.arguments, toolCallId, e.what());
    agent::AgentToolCallLogger::logFromExecutionResult(steadyMillis() - startedMs, failed, toolCallId, failed.toolName,
                                                       false);
    return failed;
  }
  agent::AgentToolCallLogger::logFromExecutionResult(steadyMillis() - startedMs, result, toolCallId, result.toolName,
                                                     true);
  return result;
}

QFuture<void> Agent::rejectTool(const std::string& toolCallId, const std::optional<std::string>& instructions) {
  if (!conversationId_) {
    getLogger().error("Cannot send tool rejection: no active conversation");
    return QtFuture::makeReadyFuture();
  }
  try {
    const std::string text = instructions && !instructions->empty()
                                 ? "Tool call rejected by user. Additional instructions: " + *instructions
                                 : std::string("Tool call rejected by user");
    getLogger().debug("[Agent] Sending tool rejection: toolCallId=" + toolCallId + ", message=" + text);
    loop_->completeToolResult(toolCallId, Json{{"error", text}, {"rejected", true}, {"status", "error"}});
  } catch (const std::exception& e) {
    getLogger().error("Error sending tool rejection", e.what());
  }
  return QtFuture::makeReadyFuture();
}

void Agent::cancel() { loop_->cancelPending(); }

void Agent::updateProvider(std::shared_ptr<agent::LLMProvider> provider, std::optional<int> contextSize,
                           std::shared_ptr<const agent::LocalPromptBuilder> promptBuilder,
                           std::shared_ptr<agent::LocalConfirmationManager> confirmationManager) {
  loop_->cancelPending();
  if (contextSize) contextSize_ = contextSize;
  if (promptBuilder) promptBuilder_ = std::move(promptBuilder);
  if (confirmationManager) confirmationManager_ = std::move(confirmationManager);
  provider_ = std::move(provider);
  getLogger().info("[Agent] Updating provider: provider=" + providerTypeName(*provider_));
  agent::LocalAgentLoopOptions options;
  options.contextSize = contextSize_.value_or(kDefaultContextSize);
  options.simplifyToolSchemas = false;
  options.enableSmallModelWorkarounds = false;
  options.promptBuilder = promptBuilder_;
  options.confirmationManager = confirmationManager_;
  loop_ = std::make_unique<agent::LocalAgentLoop>(provider_, std::make_shared<agent::McpToolHost>(mcp_),
                                                  std::move(options));
}

void Agent::setToolOverrides(agent::ToolOverrides overrides) { toolOverrides_ = std::move(overrides); }

void Agent::clearToolOverrides() { toolOverrides_.reset(); }

std::string providerTypeName(const agent::LLMProvider& provider) {
  std::string name = demangledTypeName(typeid(provider).name());
  if (const size_t at = name.rfind("::"); at != std::string::npos) name.erase(0, at + 2);
  return name;
}

}  // namespace kestrun
