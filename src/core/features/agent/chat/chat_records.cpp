#include "core/features/agent/chat/chat_records.h"

#include <functional>

#include "core/common/json_fields.h"
#include "core/common/json_text.h"
#include "core/features/agent/chat/agent_id_generator.h"
#include "core/features/agent/tools/tool_execution_result.h"
#include "core/kernel/clock.h"
#include "core/kernel/errors.h"

namespace kestrun {
namespace {

using namespace json_fields;

Json encodable(const Json& value) { return agent::ToolExecutionResult::makeJsonEncodable(value); }

std::optional<Json> optMap(const Json& map, std::string_view key) {
  const Json* v = optObject(map, key);
  return v ? std::optional<Json>(*v) : std::nullopt;
}

const Json& requireObject(const Json& map, std::string_view key) {
  const Json* v = optObject(map, key);
  if (!v) throwTypeMismatch(key, "a map", Json());
  return *v;
}

template <class T>
Json orNullJson(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

template <class T>
void putIf(Json& out, const char* key, const std::optional<T>& v) {
  if (v) out[key] = *v;
}

// A lenient enum: the value whose name is the text; a missing, null or unknown text gives the fallback.
template <NamedEnum E>
E lenientEnum(const Json& map, std::string_view key, E fallback) {
  const auto text = optText(map, key);
  const auto named = text ? fromName<E>(*text) : std::nullopt;
  return named.value_or(fallback);
}

template <NamedEnum E>
E strictEnum(const Json& map, std::string_view key) {
  const std::string text = requireText(map, key);
  const auto named = fromName<E>(text);
  if (!named) throw FormatError("Unknown " + std::string(EnumNames<E>::typeName) + " \"" + text + "\" in \"" +
                                std::string(key) + "\"");
  return *named;
}

template <class Ptr, class Write>
Json listJson(const std::vector<Ptr>& list, Write write) {
  Json out = Json::array();
  for (const auto& e : list) out.push_back(write(e));
  return out;
}

template <class T, class Eq>
bool listsEqual(const std::vector<T>& a, const std::vector<T>& b, Eq eq) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!eq(a[i], b[i])) return false;
  return true;
}

bool mapsEqual(const std::optional<Json>& a, const std::optional<Json>& b) {
  if (!a || !b) return !a && !b;
  return jsonEqualsIgnoringKeyOrder(*a, *b);
}

bool blocksEqual(const AssistantContentBlockPtr& a, const AssistantContentBlockPtr& b) {
  return a == b || (a && b && a->equals(*b));
}

template <class T>
void apply(std::optional<T>& field, const Settable<T>& change) {
  if (change) field = *change;
}

}  // namespace

// ---- content blocks ----

AssistantContentBlockPtr AssistantContentBlock::fromJson(const Json& map) {
  const Json* type = present(map, "type");
  const std::string name = type && type->is_string() ? type->get<std::string>() : (type ? valueToText(*type) : "null");
  if (type && type->is_string()) {
    if (name == "text") return std::make_shared<const AssistantTextContentBlock>(text(map, "text"));
    if (name == "widget")
      return std::make_shared<const AssistantWidgetContentBlock>(text(map, "widgetId"), optMap(map, "widgetConfig"));
    if (name == "question_prompt") {
      const Json* model = optObject(map, "model");
      return std::make_shared<const AssistantQuestionPromptContentBlock>(
          text(map, "promptId"), QuestionPromptWidgetModel::fromMap(model ? *model : Json::object()));
    }
  }
  throw ArgumentError("Unknown AssistantContentBlock type: " + name);
}

Json AssistantTextContentBlock::toJson() const { return Json{{"type", "text"}, {"text", text}}; }
bool AssistantTextContentBlock::equals(const AssistantContentBlock& other) const {
  const auto* o = dynamic_cast<const AssistantTextContentBlock*>(&other);
  return o && o->text == text;
}
size_t AssistantTextContentBlock::hash() const { return std::hash<std::string>()(text); }

Json AssistantWidgetContentBlock::toJson() const {
  Json out{{"type", "widget"}, {"widgetId", widgetId}};
  if (widgetConfig) out["widgetConfig"] = *widgetConfig;
  return out;
}
bool AssistantWidgetContentBlock::equals(const AssistantContentBlock& other) const {
  const auto* o = dynamic_cast<const AssistantWidgetContentBlock*>(&other);
  return o && o->widgetId == widgetId && mapsEqual(o->widgetConfig, widgetConfig);
}
size_t AssistantWidgetContentBlock::hash() const { return hashCombine(std::hash<std::string>()(widgetId), 0x57); }

Json AssistantQuestionPromptContentBlock::toJson() const {
  return Json{{"type", "question_prompt"}, {"promptId", promptId}, {"model", model.toMap()}};
}
bool AssistantQuestionPromptContentBlock::equals(const AssistantContentBlock& other) const {
  const auto* o = dynamic_cast<const AssistantQuestionPromptContentBlock*>(&other);
  return o && o->promptId == promptId && o->model == model;
}
size_t AssistantQuestionPromptContentBlock::hash() const {
  return hashCombine(std::hash<std::string>()(promptId), model.hash());
}

// ---- plan steps ----

Json PlanStep::toJson() const { return Json{{"id", id}, {"title", title}, {"status", std::string(toName(status))}}; }

PlanStep PlanStep::fromJson(const Json& map) {
  PlanStep out{requireText(map, "id"), requireText(map, "title"), PlanStepStatus::pending};
  const auto status = optText(map, "status");
  if (status == "in_progress" || status == "inProgress") out.status = PlanStepStatus::inProgress;
  else if (status == "completed") out.status = PlanStepStatus::completed;
  return out;
}

size_t PlanStep::hash() const {
  return hashCombine(hashCombine(std::hash<std::string>()(id), std::hash<std::string>()(title)),
                     static_cast<size_t>(status));
}

std::vector<PlanStep> finalizePlanStepsOnDone(const std::vector<PlanStep>& steps) {
  std::vector<PlanStep> out;
  out.reserve(steps.size());
  for (const auto& s : steps) out.push_back(s.copyWith(PlanStepStatus::completed));
  return out;
}

std::vector<PlanStep> freezeUnfinishedPlanStepsOnUserCancel(const std::vector<PlanStep>& steps) {
  std::vector<PlanStep> out;
  out.reserve(steps.size());
  for (const auto& s : steps)
    out.push_back(s.status == PlanStepStatus::inProgress ? s.copyWith(PlanStepStatus::pending) : s);
  return out;
}

// ---- thinking steps ----

ThinkingStepPtr ThinkingStep::copyWith(std::optional<std::string> newTitle, std::optional<std::string> newContent,
                                       std::optional<std::string> newStatusKey) const {
  auto copy = std::make_shared<ThinkingStep>(*this);
  if (newTitle) copy->title = std::move(*newTitle);
  if (newContent) copy->content = std::move(newContent);
  if (newStatusKey) copy->statusKey = std::move(newStatusKey);
  return copy;
}

std::optional<std::string> ThinkingStep::statusKeyGroup() const {
  if (!statusKey) return std::nullopt;
  const auto dot = statusKey->find('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  return statusKey->substr(0, dot);
}

bool ThinkingStep::isHeartbeat() const {
  static constexpr std::string_view kSuffix = ".heartbeat";
  return statusKey && statusKey->size() >= kSuffix.size() &&
         std::string_view(*statusKey).substr(statusKey->size() - kSuffix.size()) == kSuffix;
}

Json ThinkingStep::toJson() const {
  Json out{{"type", std::string(toName(type))}, {"title", title}};
  putIf(out, "content", content);
  out["timestamp"] = timestamp.toIso8601String();
  putIf(out, "statusKey", statusKey);
  return out;
}

ThinkingStepPtr ThinkingStep::fromJson(const Json& map) {
  auto out = std::make_shared<ThinkingStep>();
  out->type = lenientEnum(map, "type", ThinkingType::reasoning);
  out->title = requireText(map, "title");
  out->content = optText(map, "content");
  out->timestamp = requireDateTime(map, "timestamp");
  out->statusKey = optText(map, "statusKey");
  return out;
}

// ---- tool results and pending calls ----

Json AgentToolResult::toJson() const {
  Json out{{"toolName", toolName}, {"success", success}};
  out["result"] = result ? encodable(*result) : Json(nullptr);
  out["error"] = orNullJson(error);
  out["timestamp"] = timestamp.toIso8601String();
  if (metadata) out["metadata"] = encodable(*metadata);
  putIf(out, "messageToUser", messageToUser);
  if (arguments) out["arguments"] = encodable(*arguments);
  putIf(out, "toolCallId", toolCallId);
  return out;
}

AgentToolResultPtr AgentToolResult::fromJson(const Json& map) {
  auto out = std::make_shared<AgentToolResult>();
  out->toolName = requireText(map, "toolName");
  const auto success = optBool(map, "success");
  if (!success) throwTypeMismatch("success", "true or false", Json());
  out->success = *success;
  if (const Json* r = present(map, "result")) out->result = *r;
  out->error = optText(map, "error");
  out->timestamp = requireDateTime(map, "timestamp");
  out->metadata = optMap(map, "metadata");
  out->messageToUser = optText(map, "messageToUser");
  out->arguments = optMap(map, "arguments");
  out->toolCallId = optText(map, "toolCallId");
  return out;
}

PendingToolCallPtr PendingToolCall::copyWith(ToolCallApprovalStatus newStatus) const {
  auto copy = std::make_shared<PendingToolCall>(*this);
  copy->status = newStatus;
  return copy;
}

Json PendingToolCall::toJson() const {
  Json out{{"id", id}, {"toolName", toolName}, {"arguments", encodable(arguments)},
           {"status", std::string(toName(status))}, {"timestamp", timestamp.toIso8601String()}};
  putIf(out, "description", description);
  if (metadata) out["metadata"] = encodable(*metadata);
  putIf(out, "toolCallId", toolCallId);
  return out;
}

PendingToolCallPtr PendingToolCall::fromJson(const Json& map) {
  auto out = std::make_shared<PendingToolCall>();
  out->id = requireText(map, "id");
  out->toolName = requireText(map, "toolName");
  out->arguments = requireObject(map, "arguments");
  out->status = lenientEnum(map, "status", ToolCallApprovalStatus::pending);
  out->timestamp = requireDateTime(map, "timestamp");
  out->description = optText(map, "description");
  out->metadata = optMap(map, "metadata");
  out->toolCallId = optText(map, "toolCallId");
  return out;
}

// ---- elicitation ----

Json AgentElicitationInput::toJson() const {
  Json out{{"name", name}, {"label", label}, {"type", type}};
  putIf(out, "placeholder", placeholder);
  out["required"] = required;
  if (options) out["options"] = *options;
  putIf(out, "defaultValue", defaultValue);
  return out;
}

std::shared_ptr<const AgentElicitationInput> AgentElicitationInput::fromJson(const Json& map) {
  auto out = std::make_shared<AgentElicitationInput>();
  out->name = requireText(map, "name");
  out->label = requireText(map, "label");
  out->type = requireText(map, "type");
  out->placeholder = optText(map, "placeholder");
  out->required = boolean(map, "required", false);
  out->options = optTextList(map, "options");
  out->defaultValue = optText(map, "defaultValue");
  return out;
}

Json AgentElicitationData::toJson() const {
  Json out{{"elicitationId", elicitationId}, {"prompt", prompt}};
  out["inputs"] = listJson(inputs, [](const auto& i) { return i->toJson(); });
  putIf(out, "title", title);
  putIf(out, "timeout", timeout);
  if (userResponse) out["userResponse"] = *userResponse;
  out["isCompleted"] = isCompleted;
  out["isCancelled"] = isCancelled;
  return out;
}

std::shared_ptr<const AgentElicitationData> AgentElicitationData::fromJson(const Json& map) {
  auto out = std::make_shared<AgentElicitationData>();
  out->elicitationId = requireText(map, "elicitationId");
  out->prompt = requireText(map, "prompt");
  out->inputs = objectList<std::shared_ptr<const AgentElicitationInput>>(
      map, "inputs", [](const Json& e) { return AgentElicitationInput::fromJson(e); });
  out->title = optText(map, "title");
  out->timeout = optInt(map, "timeout");
  out->userResponse = optMap(map, "userResponse");
  out->isCompleted = boolean(map, "isCompleted", false);
  out->isCancelled = boolean(map, "isCancelled", false);
  return out;
}

// ---- token usage ----

Json TokenUsageCounts::toJson() const { return Json{{"input", input}, {"output", output}, {"total", total}}; }

TokenUsageCounts TokenUsageCounts::fromJson(const Json& map) {
  return {requireInt(map, "input"), requireInt(map, "output"), requireInt(map, "total")};
}

Json TokenUsage::toJson() const {
  return Json{{"session", session.toJson()},
              {"currentRequest", currentRequest.toJson()},
              {"maxContextTokens", maxContextTokens},
              {"percentageUsed", percentageUsed},
              {"remainingTokens", remainingTokens}};
}

std::shared_ptr<const TokenUsage> TokenUsage::fromJson(const Json& map) {
  auto out = std::make_shared<TokenUsage>();
  out->session = TokenUsageCounts::fromJson(requireObject(map, "session"));
  out->currentRequest = TokenUsageCounts::fromJson(requireObject(map, "currentRequest"));
  out->maxContextTokens = requireInt(map, "maxContextTokens");
  out->percentageUsed = requireNumber(map, "percentageUsed");
  out->remainingTokens = requireInt(map, "remainingTokens");
  return out;
}

// ---- messages ----

AgentMessage AgentMessage::user(std::string content) {
  AgentMessage m;
  m.id = AgentIdGenerator::userId();
  m.type = AgentMessageType::user;
  m.content = std::move(content);
  m.status = AgentMessageStatus::sent;
  m.timestamp = clock().now();
  return m;
}

AgentMessage AgentMessage::assistant() {
  AgentMessage m;
  m.id = AgentIdGenerator::assistantId();
  m.type = AgentMessageType::assistant;
  m.status = AgentMessageStatus::streaming;
  m.isStreaming = true;
  m.timestamp = clock().now();
  return m;
}

AgentMessage AgentMessage::error(std::string content, std::optional<Json> metadata) {
  AgentMessage m;
  m.id = AgentIdGenerator::errorId();
  m.type = AgentMessageType::error;
  m.content = std::move(content);
  m.status = AgentMessageStatus::failed;
  m.metadata = std::move(metadata);
  m.timestamp = clock().now();
  return m;
}

AgentMessage AgentMessage::copyWith(const Changes& c) const {
  AgentMessage m = *this;
  if (c.assistantContentBlocks) m.assistantContentBlocks = *c.assistantContentBlocks;
  if (c.attachments) m.attachments = *c.attachments;
  apply(m.confirmationRequest, c.confirmationRequest);
  if (c.content) m.content = *c.content;
  apply(m.currentToolIndex, c.currentToolIndex);
  apply(m.currentToolMessage, c.currentToolMessage);
  apply(m.currentToolName, c.currentToolName);
  if (c.interpretingResults) m.interpretingResults = *c.interpretingResults;
  if (c.isStreaming) m.isStreaming = *c.isStreaming;
  apply(m.metadata, c.metadata);
  if (c.pendingToolCalls) m.pendingToolCalls = *c.pendingToolCalls;
  if (c.planSteps) m.planSteps = *c.planSteps;
  apply(m.progressPercentage, c.progressPercentage);
  if (c.status) m.status = *c.status;
  apply(m.streamingContent, c.streamingContent);
  if (c.thinkingSteps) m.thinkingSteps = *c.thinkingSteps;
  if (c.toolResults) m.toolResults = *c.toolResults;
  apply(m.totalTools, c.totalTools);
  return m;
}

bool AgentMessage::hasPendingConfirmation() const { return confirmationRequest && confirmationRequest->isPending(); }

bool AgentMessage::needsInterruptionMarker() const {
  switch (status) {
    case AgentMessageStatus::sending:
    case AgentMessageStatus::processing:
    case AgentMessageStatus::streaming:
    case AgentMessageStatus::toolProgress:
    case AgentMessageStatus::pendingApproval: return true;
    default: break;
  }
  for (const auto& call : pendingToolCalls)
    if (call->status == ToolCallApprovalStatus::pending) return true;
  return hasPendingConfirmation();
}

AgentMessage AgentMessage::markInterrupted() const {
  if (!needsInterruptionMarker()) return *this;
  Json meta = metadata && metadata->is_object() ? *metadata : Json::object();
  meta["wasInterrupted"] = true;
  meta["interruptionReason"] = kInterruptedTurnNotice;
  meta["interruptedAt"] = clock().now().toIso8601String();
  meta["previousStatus"] = std::string(toName(status));

  std::vector<PendingToolCallPtr> calls;
  calls.reserve(pendingToolCalls.size());
  for (const auto& call : pendingToolCalls)
    calls.push_back(call->status == ToolCallApprovalStatus::pending ? call->copyWith(ToolCallApprovalStatus::rejected)
                                                                    : call);

  std::string text = content;
  if (text.empty()) text = kInterruptedTurnNotice;
  else if (text.find(kInterruptedTurnNotice) == std::string::npos) text += std::string("\n\n") + kInterruptedTurnNotice;

  Changes c;
  c.content = std::move(text);
  c.status = AgentMessageStatus::cancelled;
  c.pendingToolCalls = std::move(calls);
  c.isStreaming = false;
  c.streamingContent = std::optional<std::string>();
  if (confirmationRequest) c.confirmationRequest = confirmationRequest->expire();
  c.metadata = std::move(meta);
  c.currentToolMessage = std::optional<std::string>();
  c.interpretingResults = false;
  return copyWith(c);
}

Json AgentMessage::toJson() const {
  Json out = Json::object();
  out["id"] = id;
  out["type"] = std::string(toName(type));
  out["content"] = content;
  out["status"] = std::string(toName(status));
  out["timestamp"] = timestamp.toIso8601String();
  out["toolResults"] = listJson(toolResults, [](const auto& r) { return r->toJson(); });
  out["assistantContentBlocks"] = listJson(assistantContentBlocks, [](const auto& b) { return b->toJson(); });
  out["pendingToolCalls"] = listJson(pendingToolCalls, [](const auto& p) { return p->toJson(); });
  out["processingTime"] =
      processingTime ? Json(std::chrono::duration_cast<std::chrono::milliseconds>(*processingTime).count())
                     : Json(nullptr);
  if (metadata) out["metadata"] = encodable(*metadata);
  out["currentToolName"] = orNullJson(currentToolName);
  out["currentToolIndex"] = orNullJson(currentToolIndex);
  out["totalTools"] = orNullJson(totalTools);
  out["progressPercentage"] = orNullJson(progressPercentage);
  out["streamingContent"] = orNullJson(streamingContent);
  out["isStreaming"] = isStreaming;
  out["interpretingResults"] = interpretingResults;
  if (elicitationData) out["elicitationData"] = elicitationData->toJson();
  out["attachments"] = listJson(attachments, [](const auto& a) { return a->toJson(); });
  if (tokenUsage) out["tokenUsage"] = tokenUsage->toJson();
  out["thinkingSteps"] = listJson(thinkingSteps, [](const auto& t) { return t->toJson(); });
  out["currentToolMessage"] = orNullJson(currentToolMessage);
  out["planSteps"] = listJson(planSteps, [](const auto& p) { return p.toJson(); });
  if (confirmationRequest) out["confirmationRequest"] = confirmationRequest->toJson();
  return out;
}

AgentMessage AgentMessage::fromJson(const Json& map) {
  AgentMessage m;
  m.id = requireText(map, "id");
  m.type = strictEnum<AgentMessageType>(map, "type");
  m.content = requireText(map, "content");
  m.status = strictEnum<AgentMessageStatus>(map, "status");
  m.timestamp = requireDateTime(map, "timestamp");
  m.toolResults = objectList<AgentToolResultPtr>(map, "toolResults", &AgentToolResult::fromJson);
  m.assistantContentBlocks =
      objectList<AssistantContentBlockPtr>(map, "assistantContentBlocks", &AssistantContentBlock::fromJson);
  m.pendingToolCalls = objectList<PendingToolCallPtr>(map, "pendingToolCalls", &PendingToolCall::fromJson);
  if (const auto ms = optInt(map, "processingTime")) m.processingTime = std::chrono::milliseconds(*ms);
  m.metadata = optMap(map, "metadata");
  m.currentToolName = optText(map, "currentToolName");
  m.currentToolIndex = optInt(map, "currentToolIndex");
  m.totalTools = optInt(map, "totalTools");
  m.progressPercentage = optNumber(map, "progressPercentage");
  m.streamingContent = optText(map, "streamingContent");
  m.isStreaming = boolean(map, "isStreaming", false);
  m.interpretingResults = boolean(map, "interpretingResults", false);
  if (const Json* e = optObject(map, "elicitationData")) m.elicitationData = AgentElicitationData::fromJson(*e);
  m.attachments = objectList<AgentAttachmentPtr>(map, "attachments", &AgentAttachment::fromJson);
  if (const Json* t = optObject(map, "tokenUsage")) m.tokenUsage = TokenUsage::fromJson(*t);
  m.thinkingSteps = objectList<ThinkingStepPtr>(map, "thinkingSteps", &ThinkingStep::fromJson);
  m.currentToolMessage = optText(map, "currentToolMessage");
  m.planSteps = objectList<PlanStep>(map, "planSteps", &PlanStep::fromJson);
  if (const Json* c = optObject(map, "confirmationRequest"))
    m.confirmationRequest = ConfirmationRequestData::fromJson(*c);
  return m;
}

bool AgentMessage::operator==(const AgentMessage& o) const {
  return id == o.id && type == o.type && content == o.content && status == o.status && timestamp == o.timestamp &&
         toolResults == o.toolResults && listsEqual(assistantContentBlocks, o.assistantContentBlocks, blocksEqual) &&
         pendingToolCalls == o.pendingToolCalls && processingTime == o.processingTime &&
         mapsEqual(metadata, o.metadata) && currentToolName == o.currentToolName &&
         currentToolIndex == o.currentToolIndex && totalTools == o.totalTools &&
         progressPercentage == o.progressPercentage && elicitationData == o.elicitationData &&
         streamingContent == o.streamingContent && isStreaming == o.isStreaming &&
         interpretingResults == o.interpretingResults && attachments == o.attachments && tokenUsage == o.tokenUsage &&
         thinkingSteps == o.thinkingSteps && currentToolMessage == o.currentToolMessage && planSteps == o.planSteps &&
         confirmationRequest == o.confirmationRequest;
}

size_t AgentMessage::hash() const {
  // A subset of the compared fields: equal messages still hash alike.
  size_t h = std::hash<std::string>()(id);
  h = hashCombine(h, std::hash<std::string>()(content));
  h = hashCombine(h, static_cast<size_t>(status));
  return hashCombine(h, std::hash<DateTime>()(timestamp));
}

// ---- conversations ----

AgentConversation AgentConversation::create(std::string title, std::optional<Json> context) {
  AgentConversation c;
  const DateTime now = clock().now();
  c.id = std::to_string(now.millisecondsSinceEpoch());
  c.title = std::move(title);
  c.createdAt = now;
  c.updatedAt = now;
  c.context = std::move(context);
  return c;
}

AgentConversation AgentConversation::copyWith(const Changes& changes) const {
  AgentConversation c = *this;
  if (changes.title) c.title = *changes.title;
  if (changes.messages) c.messages = *changes.messages;
  if (changes.updatedAt) c.updatedAt = *changes.updatedAt;
  if (changes.conversationRevision) c.conversationRevision = *changes.conversationRevision;
  return c;
}

namespace {

AgentConversation withMessages(const AgentConversation& c, std::vector<AgentMessagePtr> messages) {
  return c.copyWith({.messages = std::move(messages), .updatedAt = clock().now(),
                     .conversationRevision = c.conversationRevision + 1});
}

}  // namespace

AgentConversation AgentConversation::addMessage(AgentMessage message) const {
  auto list = messages;
  list.push_back(std::make_shared<const AgentMessage>(std::move(message)));
  return withMessages(*this, std::move(list));
}

AgentConversation AgentConversation::updateMessage(const std::string& messageId, AgentMessage message) const {
  const auto replacement = std::make_shared<const AgentMessage>(std::move(message));
  auto list = messages;
  for (auto& m : list)
    if (m->id == messageId) m = replacement;
  return withMessages(*this, std::move(list));
}

AgentConversation AgentConversation::removeMessagesAfterPoint(const std::string& messageId) const {
  for (size_t i = 0; i < messages.size(); ++i)
    if (messages[i]->id == messageId)
      return withMessages(*this, std::vector<AgentMessagePtr>(messages.begin(), messages.begin() + i + 1));
  return *this;
}

AgentConversation AgentConversation::removeUserMessageAndResponse(const std::string& messageId) const {
  size_t i = 0;
  while (i < messages.size() && messages[i]->id != messageId) ++i;
  if (i == messages.size() || messages[i]->type != AgentMessageType::user) return *this;
  std::optional<std::string> replyId;
  if (i + 1 < messages.size() && messages[i + 1]->type == AgentMessageType::assistant) replyId = messages[i + 1]->id;
  std::vector<AgentMessagePtr> kept;
  for (const auto& m : messages)
    if (m->id != messageId && m->id != replyId) kept.push_back(m);
  return withMessages(*this, std::move(kept));
}

AgentConversation AgentConversation::markInterruptedTurns() const {
  bool changed = false;
  std::vector<AgentMessagePtr> list;
  list.reserve(messages.size());
  for (const auto& m : messages) {
    if (m->needsInterruptionMarker()) {
      list.push_back(std::make_shared<const AgentMessage>(m->markInterrupted()));
      changed = true;
    } else {
      list.push_back(m);
    }
  }
  return changed ? withMessages(*this, std::move(list)) : *this;
}

Json AgentConversation::toJson() const {
  Json out = Json::object();
  out["schemaVersion"] = schemaVersion;
  out["id"] = id;
  out["title"] = title;
  out["messages"] = listJson(messages, [](const auto& m) { return m->toJson(); });
  out["createdAt"] = createdAt.toIso8601String();
  out["updatedAt"] = updatedAt.toIso8601String();
  out["isActive"] = isActive;
  if (context) out["context"] = encodable(*context);
  out["conversationRevision"] = conversationRevision;
  out["lastHydratedAt"] = lastHydratedAt ? Json(lastHydratedAt->toIso8601String()) : Json(nullptr);
  out["lastHydratedRevision"] = orNullJson(lastHydratedRevision);
  out["lastHydratedSessionId"] = orNullJson(lastHydratedSessionId);
  return out;
}

AgentConversation AgentConversation::fromJson(const Json& map) {
  AgentConversation c;
  c.schemaVersion = integer(map, "schemaVersion", 1);
  c.id = requireText(map, "id");
  c.title = requireText(map, "title");
  if (!optArray(map, "messages")) throwTypeMismatch("messages", "a list", Json());
  c.messages = objectList<AgentMessagePtr>(
      map, "messages", [](const Json& m) { return std::make_shared<const AgentMessage>(AgentMessage::fromJson(m)); });
  c.createdAt = requireDateTime(map, "createdAt");
  c.updatedAt = requireDateTime(map, "updatedAt");
  c.isActive = boolean(map, "isActive", true);
  c.context = optMap(map, "context");
  c.conversationRevision = integer(map, "conversationRevision", static_cast<int64_t>(c.messages.size()));
  c.lastHydratedAt = optDateTime(map, "lastHydratedAt");
  c.lastHydratedRevision = optInt(map, "lastHydratedRevision");
  c.lastHydratedSessionId = optText(map, "lastHydratedSessionId");
  return c;
}

bool AgentConversation::operator==(const AgentConversation& o) const {
  return id == o.id && title == o.title &&
         listsEqual(messages, o.messages, [](const auto& a, const auto& b) { return a == b || *a == *b; }) &&
         createdAt == o.createdAt && updatedAt == o.updatedAt && isActive == o.isActive &&
         mapsEqual(context, o.context) && schemaVersion == o.schemaVersion &&
         conversationRevision == o.conversationRevision && lastHydratedAt == o.lastHydratedAt &&
         lastHydratedRevision == o.lastHydratedRevision && lastHydratedSessionId == o.lastHydratedSessionId;
}

size_t AgentConversation::hash() const {
  size_t h = std::hash<std::string>()(id);
  h = hashCombine(h, std::hash<std::string>()(title));
  h = hashCombine(h, static_cast<size_t>(conversationRevision));
  return hashCombine(h, messages.size());
}

}  // namespace kestrun
