#include "core/local_agent_core/agent/local_agent_turn.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <nlohmann/json.hpp>

#include "core/common/text.h"
#include "core/kernel/errors.h"
#include "core/local_agent_core/agent/context_trimmer.h"
#include "core/local_agent_core/agent/local_agent_loop_p.h"
#include "core/local_agent_core/agent/local_confirmation_manager.h"
#include "core/local_agent_core/agent/local_prompt_builder.h"
#include "core/local_agent_core/agent/text_tool_call_parser.h"
#include "core/local_agent_core/agent/tool_call_repair.h"
#include "core/local_agent_core/agent/tool_result_answers.h"
#include "core/local_agent_core/agent/tool_schema_converter.h"
#include "core/local_agent_core/agent/tool_selection.h"
#include "core/local_agent_core/llm/llm_provider.h"
#include "core/local_agent_core/local_agent_logger.h"
#include "core/local_agent_core/log_summary.h"
#include "core/local_agent_core/tools/tool_aliases.h"

namespace kestrun::agent {
namespace {

constexpr size_t kLoggedArgumentsLength = 200;

const char* const kDeclinedText = "Okay, I won't make that change. Let me know if you'd like to adjust the request.";
const char* const kNoWidgetPlaceholder = "(no widget emitted)";
const char* const kInvalidCallPlaceholder = "(attempted an invalid tool call)";

// Asked once per turn when a graph request was answered without a widget embed.
const char* const kWidgetGuardText =
    "Your previous answer did not include a visualization. The user asked for a graph/chart/widget, so reply now "
    "with one or more complete @@widget[id] { ...KestrunWidgetSpecV2... } embeds and nothing else. Preserve every "
    "metric, date range, filter, and comparison the user requested. Map \"weekly\" to presentation.xAxisType "
    "\"week\", bars to presentation.series[].graphType \"bar\", and year-over-year/period-over-period to a "
    "per-metric data.metrics[].timeRange plus presentation.periodOverPeriodComparison:true. Do not explain, emit "
    "the widget(s).";

bool hasWidgetEmbed(const std::string& text) {
  static const QRegularExpression embed(QStringLiteral(R"(@@widget\[[^\]]+\]\s*\{)"));
  return embed.match(QString::fromStdString(text)).hasMatch();
}

std::string requiredNamesOf(const LLMToolDefinition& definition) {
  std::string names;
  const auto required = definition.parameters.find("required");
  if (required == definition.parameters.end() || !required->is_array()) return names;
  for (const auto& name : *required)
    names += (names.empty() ? "" : ", ") + (name.is_string() ? name.get<std::string>() : name.dump());
  return names;
}

std::string loggedArguments(const std::string& arguments) {
  const std::string head = utf16Prefix(arguments, kLoggedArgumentsLength);
  return head.size() < arguments.size() ? head + "..." : head;
}

}  // namespace

template <class F>
void LocalAgentTurn::guarded(F&& step) {
  if (ended_) return;
  try {
    step();
  } catch (...) {
    fail(std::current_exception());
  }
}

LocalAgentTurn::LocalAgentTurn(std::shared_ptr<LocalAgentLoopCore> core, LocalAgentTurnRequest request)
    : core_(std::move(core)), request_(std::move(request)) {
  toolTimer_ = new QTimer(this);
  toolTimer_->setSingleShot(true);
  connect(toolTimer_, &QTimer::timeout, this, [this] { guarded([this] { onToolTimeout(); }); });
  QTimer::singleShot(0, this, [this] { guarded([this] { begin(); }); });
}

LocalAgentTurn::~LocalAgentTurn() {
  if (!ended_) {
    ended_ = true;
    if (batch_.waiting) core_->removeWaiting(batch_.calls[batch_.index].id, batch_.token);
    releaseStream();
  }
}

void LocalAgentTurn::stop() {
  if (!ended_) endTurn();
}

bool LocalAgentTurn::emitEvent(const AgentEvent& event) {
  if (ended_) return false;
  const QPointer<LocalAgentTurn> self(this);
  emit eventEmitted(event);
  return self && !ended_;
}

void LocalAgentTurn::endTurn() {
  ended_ = true;
  toolTimer_->stop();
  if (batch_.waiting) {
    core_->removeWaiting(batch_.calls[batch_.index].id, batch_.token);
    batch_.waiting = false;
  }
  releaseStream();
  emit finished();
}

void LocalAgentTurn::releaseStream() {
  if (!stream_) return;
  disconnect(stream_.get(), nullptr, this, nullptr);
  if (!stream_->isClosed()) stream_->cancel();
  stream_.reset();
}

void LocalAgentTurn::finishDone() {
  if (!emitEvent(AgentEvent::assistantMessageDone())) return;
  if (!emitEvent(AgentEvent::done())) return;
  endTurn();
}

void LocalAgentTurn::finishWith(const AgentEvent& error) {
  if (!emitEvent(error)) return;
  endTurn();
}

void LocalAgentTurn::fail(std::exception_ptr error) {
  if (ended_) return;
  try {
    getLogger().e(LLMErrorEvent{error}.message());
    finishWith(AgentEvent::failure(error));
  } catch (...) {
    // A listener that throws on the error event itself: the turn still ends.
    getLogger().e("A listener of the agent turn failed on its error event");
    if (!ended_) endTurn();
  }
}

void LocalAgentTurn::begin() {
  core_->modelFacingTools();
  if (request_.confirmationResponse)
    resumeConfirmedBatch();
  else
    beginNewTurn();
}

void LocalAgentTurn::useSavedDefinitions(std::vector<LLMToolDefinition> offered) {
  offered_ = std::move(offered);
  offeredNames_.clear();
  for (const auto& definition : offered_) offeredNames_.insert(definition.name);
  schemas_.clear();
  for (const auto& tool : core_->modelFacingTools()) schemas_.emplace(tool.name, tool.inputSchema);
}

void LocalAgentTurn::beginNewTurn() {
  const LocalAgentLoopOptions& options = core_->options;
  const auto& modelFacing = core_->modelFacingTools();
  const std::string recentContext = ToolSelection::messageWithRecentContext(request_.message, request_.history);
  const std::vector<MCPTool> selected = ToolSelection::selectToolsForMessages(
      ToolSelection::toolSelectionMessages(request_.message, request_.history), modelFacing,
      options.enableSmallModelWorkarounds);
  useSavedDefinitions(ToolSchemaConverter::toOnDeviceTools(selected, options.simplifyToolSchemas));
  getLogger().d(ToolSelection::selectionLogLine(request_.message, modelFacing.size(), selected.size(),
                                                ToolSelection::hasToolIntent(recentContext), offered_));

  std::vector<PromptToolInfo> toolInfos;
  for (const auto& definition : offered_) toolInfos.push_back({definition.name, requiredNamesOf(definition)});
  const LocalPromptBuildResult prompt = options.promptBuilder->buildPrompt(
      request_.integrations, ToolSelection::messageHasWidgetAttachment(request_.message), options.contextSize,
      request_.sportTypes, toolInfos, recentContext);
  getLogger().d("[LocalAgent] System prompt metadata: " + prompt.metadata.debugString());

  const int64_t remaining = static_cast<int64_t>(options.contextSize) -
                            static_cast<int64_t>(prompt.metadata.estTokens) - LocalAgentLoop::kPromptReserveTokens;
  messages_ = {LLMMessage::system(prompt.prompt)};
  const std::vector<LLMMessage> history =
      remaining > 0 ? ContextTrimmer::trim(request_.history, static_cast<int>(remaining)) : request_.history;
  messages_.insert(messages_.end(), history.begin(), history.end());
  messages_.push_back(LLMMessage::user(request_.message));
  turnMessage_ = request_.message;

  if (!emitEvent(AgentEvent::assistantMessageStart())) return;
  runStep();
}

void LocalAgentTurn::resumeConfirmedBatch() {
  const ConfirmationResponsePayload& answer = *request_.confirmationResponse;
  const LocalConfirmationResolution resolution = core_->options.confirmationManager->resolve(answer, request_.sessionId);
  if (resolution.isInvalid()) {
    finishWith(AgentEvent::invalidConfirmationResponse(resolution.reason));
    return;
  }
  auto saved = core_->stashed.extract(answer.confirmationId);
  if (resolution.isCancelled()) {
    if (!emitEvent(AgentEvent::assistantMessageStart())) return;
    if (!emitEvent(AgentEvent::assistantTextDelta(kDeclinedText))) return;
    finishDone();
    return;
  }
  if (saved.empty()) {
    finishWith(AgentEvent::staleConfirmation());
    return;
  }
  LocalAgentLoopCore::StashedConfirmation& batch = saved.mapped();
  turnMessage_ = std::move(batch.turnMessage);
  messages_ = std::move(batch.messages);
  useSavedDefinitions(std::move(batch.offered));
  if (!emitEvent(AgentEvent::assistantMessageStart())) return;
  startBatch(std::move(batch.calls));
}

void LocalAgentTurn::runStep() {
  if (step_ >= LocalAgentLoop::kMaxSteps) {
    finishDone();
    return;
  }
  const bool workarounds = core_->options.enableSmallModelWorkarounds;
  const bool offersTools = state_.offersTools() && !offered_.empty();
  const bool streamLive = !offersTools && !LocalQueryClassifier::isGraphRequest(turnMessage_);
  collector_.emplace(offersTools ? offeredNames_ : std::set<std::string>{}, streamLive);
  const LLMCompletionOptions options = stepCompletionOptions(messages_, offersTools, workarounds, request_.requestId);
  stream_ = core_->provider->chatCompletion(messages_, options,
                                           offersTools ? std::optional(offered_) : std::nullopt);
  if (!stream_ || stream_->isClosed()) throw StateError("Provider stream ended without a final response.");
  connect(stream_.get(), &LLMStream::eventReceived, this,
          [this](const LLMStreamEvent& event) { guarded([&] { onStreamEvent(event); }); });
  connect(stream_.get(), &LLMStream::closed, this, [this] { guarded([this] { onStreamClosed(); }); });
}

void LocalAgentTurn::onStreamEvent(const LLMStreamEvent& event) {
  if (const auto* error = std::get_if<LLMErrorEvent>(&event)) {
    const std::exception_ptr cause = error->error;
    releaseStream();
    fail(cause);
    return;
  }
  if (std::optional<std::string> live = collector_->add(event)) emitEvent(AgentEvent::assistantTextDelta(*live));
}

void LocalAgentTurn::onStreamClosed() {
  releaseStream();
  const CollectedResponse reply = collector_->finish();
  collector_.reset();
  handleReply(reply);
}

void LocalAgentTurn::handleReply(const CollectedResponse& reply) {
  const bool workarounds = core_->options.enableSmallModelWorkarounds;
  std::vector<LLMToolCall> calls;
  for (const auto& raw : reply.toolCalls) {
    std::vector<LLMToolCall> replaced;
    if (workarounds) replaced = core_->patterns.normalize(turnMessage_, raw).value_or(std::vector<LLMToolCall>{});
    if (replaced.empty()) replaced = {raw};
    for (const auto& call : replaced) calls.push_back(ToolCallRepair::postProcessToolCall(turnMessage_, call, workarounds));
  }
  calls = ToolCallRepair::deduplicateToolCalls(calls);

  const std::string display = TextToolCallParser::stripToolCallMarkup(reply.text);
  getLogger().d("[LocalAgent] Step " + std::to_string(step_) + ": " + std::to_string(reply.toolCalls.size()) +
                " raw \u2192 " + std::to_string(calls.size()) + " normalized tool call(s), text=" +
                std::to_string(utf16Length(reply.text)) + " chars");

  if (calls.empty() && !hasWidgetEmbed(display) && LocalQueryClassifier::isGraphRequest(turnMessage_) &&
      !state_.widgetRetryUsed) {
    state_.widgetRetryUsed = true;
    messages_.push_back(LLMMessage::assistant(display.empty() ? kNoWidgetPlaceholder : display));
    messages_.push_back(LLMMessage::user(kWidgetGuardText));
    getLogger().d("[LocalAgent] Widget completion guard: model returned no @@widget for a graph request, retrying once");
    ++step_;
    runStep();
    return;
  }
  if (!display.empty() && calls.empty() && !reply.streamedLive &&
      !emitEvent(AgentEvent::assistantTextDelta(display)))
    return;
  if (calls.empty()) {
    finishDone();
    return;
  }

  std::vector<std::string> corrections;
  for (const auto& call : calls) {
    const auto schemaIt = schemas_.find(call.name);
    const MCPToolSchema* schema = schemaIt == schemas_.end() ? nullptr : &schemaIt->second;
    if (!offeredNames_.count(call.name))
      getLogger().d("[LocalAgent] Tool call " + call.name +
                    " was not advertised this turn but is registered; validating permissively");
    const ToolCallValidationResult validation = core_->validator.validate(call, schema);
    if (validation.isValid) {
      getLogger().d("[LocalAgent] Tool call validated: " + call.name + " args=" + loggedArguments(call.arguments));
      continue;
    }
    const std::string error = validation.error.value_or("invalid tool call");
    getLogger().w("[LocalAgent] Tool call validation failed: " + call.name + ", " + error);
    corrections.push_back(ToolValidator::buildCorrectionMessage(call, error, schema));
    if (!emitEvent(AgentEvent::schemaValidation(call, validation.error, schema, state_.repairAttemptsUsed))) return;
  }
  if (!corrections.empty()) {
    if (state_.repairAttemptsUsed >= TurnState::kMaxRepairAttempts) {
      getLogger().w("LocalAgentLoop: tool call repair budget exhausted (" + std::to_string(corrections.size()) +
                    " invalid call(s))");
      finishWith(AgentEvent::toolRepairExhausted());
      return;
    }
    ++state_.repairAttemptsUsed;
    getLogger().d("[LocalAgent] Repair attempt " + std::to_string(state_.repairAttemptsUsed) + "/" +
                  std::to_string(TurnState::kMaxRepairAttempts) + " for " + std::to_string(corrections.size()) +
                  " invalid call(s)");
    std::string correction = "Your tool call(s) were invalid:\n";
    for (size_t i = 0; i < corrections.size(); ++i) correction += (i ? "\n" : "") + corrections[i];
    messages_.push_back(LLMMessage::assistant(reply.text.empty() ? kInvalidCallPlaceholder : reply.text));
    messages_.push_back(LLMMessage::user(std::move(correction)));
    ++step_;
    runStep();
    return;
  }

  messages_.push_back(LLMMessage::assistant(reply.text.empty() ? std::nullopt : std::optional(reply.text), calls));
  LocalConfirmationManager& confirmations = *core_->options.confirmationManager;
  for (const auto& call : calls) {
    const std::optional<ConfirmationRule> rule = confirmations.matchForToolCall(toCanonicalToolName(call.name), turnMessage_);
    if (!rule) continue;
    ConfirmationRequestData request = confirmations.createConfirmation(*rule, request_.sessionId);
    core_->stashed[request.confirmationId] = {turnMessage_, messages_, calls, offered_};
    if (!emitEvent(AgentEvent::confirmationRequest(std::move(request)))) return;
    finishDone();
    return;
  }
  ++step_;
  startBatch(std::move(calls));
}

void LocalAgentTurn::startBatch(std::vector<LLMToolCall> calls) {
  batch_ = Batch{};
  batch_.calls = std::move(calls);
  advanceBatch();
}

// Calls run one after the other: the next is announced once the previous result arrived or timed out.
void LocalAgentTurn::advanceBatch() {
  if (batch_.index >= batch_.calls.size()) {
    state_.recordToolBatch(batch_.anyFailed, batch_.anySucceeded);
    runStep();
    return;
  }
  const LLMToolCall& call = batch_.calls[batch_.index];
  batch_.waiting = true;
  batch_.result.reset();
  batch_.token = core_->registerWaiting(call.id, this);
  getLogger().d("[LocalAgent] Yielding tool instruction: " + call.name + " (id=" + call.id + ")");
  toolTimer_->start(core_->options.toolResultTimeout);
  emitEvent(AgentEvent::toolInstruction(call));
}

void LocalAgentTurn::acceptToolResult(uint64_t token, Json result) {
  if (ended_ || !batch_.waiting || batch_.token != token || batch_.result) return;
  toolTimer_->stop();
  batch_.result = std::move(result);
  // Taken up on the next pass of the event loop, so a caller may complete a call from within its own
  // handler of the announcement.
  QTimer::singleShot(0, this, [this] { guarded([this] { processToolResult(); }); });
}

void LocalAgentTurn::onToolTimeout() {
  if (!batch_.waiting || batch_.result) return;
  core_->removeWaiting(batch_.calls[batch_.index].id, batch_.token);
  acceptToolResult(batch_.token, Json{{"status", "error"}, {"error", "Tool execution timed out (120s)"}});
}

void LocalAgentTurn::processToolResult() {
  if (!batch_.waiting || !batch_.result) return;
  const Json result = std::move(*batch_.result);
  batch_.waiting = false;
  batch_.result.reset();
  const LLMToolCall call = batch_.calls[batch_.index];

  const ToolResultInterpreterRegistry* interpreters =
      core_->options.enableSmallModelWorkarounds ? &core_->interpreters : nullptr;
  if (const auto answer = directAnswerForToolResult(turnMessage_, call, result, messages_, interpreters)) {
    if (!emitEvent(AgentEvent::assistantTextDelta(*answer))) return;
    finishDone();
    return;
  }

  const std::string status = toolResultStatus(result);
  getLogger().d("[LocalAgent] Tool result for " + call.name + ": status=" + status +
                ", summary=" + LogSummary::summarizeToolResult(result));
  const Json payload = toolResultPayloadForModel(call, result);
  messages_.push_back(
      LLMMessage::tool(payload.dump(-1, ' ', false, Json::error_handler_t::replace), call.id, call.name));
  (status == "success" ? batch_.anySucceeded : batch_.anyFailed) = true;
  ++batch_.index;
  advanceBatch();
}

}  // namespace kestrun::agent
