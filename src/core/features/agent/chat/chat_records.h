#pragma once
// What an agent chat is made of: a conversation of messages whose assistant replies hold ordered content
// blocks, tool results, calls waiting for approval, plan and thinking steps, a confirmation question,
// attachments and token usage. Every record is immutable: a change is a modified copy that shares what it
// did not change. Tool results, pending calls, thinking steps, elicitation and token records are held by
// shared pointer and compare by identity; the others compare by value.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/common/enum_names.h"
#include "core/features/agent/attachments/models/agent_attachment.h"
#include "core/features/agent/chat/confirmation_request.h"
#include "core/features/agent/chat/question_prompt.h"
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {

enum class AgentMessageType { user, assistant, system, tool, error, elicitation };
KESTRUN_ENUM_NAMES(AgentMessageType, "user", "assistant", "system", "tool", "error", "elicitation");

enum class AgentMessageStatus {
  sending, sent, processing, streaming, toolProgress, pendingApproval, completed, failed, cancelled
};
KESTRUN_ENUM_NAMES(AgentMessageStatus, "sending", "sent", "processing", "streaming", "toolProgress",
                   "pendingApproval", "completed", "failed", "cancelled");

enum class ThinkingType { classification, promptBuilding, modelSelection, agentStep, reasoning };
KESTRUN_ENUM_NAMES(ThinkingType, "classification", "promptBuilding", "modelSelection", "agentStep", "reasoning");

enum class ToolCallApprovalStatus { pending, approved, rejected };
KESTRUN_ENUM_NAMES(ToolCallApprovalStatus, "pending", "approved", "rejected");

enum class PlanStepStatus { pending, inProgress, completed };
KESTRUN_ENUM_NAMES(PlanStepStatus, "pending", "inProgress", "completed");

// ---- content blocks -------------------------------------------------------------------------------------

enum class AssistantContentBlockKind { text, widget, questionPrompt };

class AssistantContentBlock {
 public:
  virtual ~AssistantContentBlock() = default;
  virtual AssistantContentBlockKind kind() const = 0;
  virtual Json toJson() const = 0;
  virtual bool equals(const AssistantContentBlock& other) const = 0;
  virtual size_t hash() const = 0;
  // The block of the kind "type" names; another type throws ArgumentError
  // "Unknown AssistantContentBlock type: <type>" ("null" when missing).
  static std::shared_ptr<const AssistantContentBlock> fromJson(const Json& map);
};
using AssistantContentBlockPtr = std::shared_ptr<const AssistantContentBlock>;

class AssistantTextContentBlock final : public AssistantContentBlock {
 public:
  explicit AssistantTextContentBlock(std::string text) : text(std::move(text)) {}
  AssistantContentBlockKind kind() const override { return AssistantContentBlockKind::text; }
  Json toJson() const override;
  bool equals(const AssistantContentBlock& other) const override;
  size_t hash() const override;
  const std::string text;
};

class AssistantWidgetContentBlock final : public AssistantContentBlock {
 public:
  AssistantWidgetContentBlock(std::string widgetId, std::optional<Json> widgetConfig)
      : widgetId(std::move(widgetId)), widgetConfig(std::move(widgetConfig)) {}
  AssistantContentBlockKind kind() const override { return AssistantContentBlockKind::widget; }
  Json toJson() const override;
  bool equals(const AssistantContentBlock& other) const override;
  size_t hash() const override;
  const std::string widgetId;
  const std::optional<Json> widgetConfig;  // a widget specification's map form, kept opaque
};

class AssistantQuestionPromptContentBlock final : public AssistantContentBlock {
 public:
  AssistantQuestionPromptContentBlock(std::string promptId, QuestionPromptWidgetModel model)
      : promptId(std::move(promptId)), model(std::move(model)) {}
  AssistantContentBlockKind kind() const override { return AssistantContentBlockKind::questionPrompt; }
  Json toJson() const override;
  bool equals(const AssistantContentBlock& other) const override;
  size_t hash() const override;
  const std::string promptId;
  const QuestionPromptWidgetModel model;
};

// ---- steps and tool records -----------------------------------------------------------------------------

struct PlanStep {
  std::string id;
  std::string title;
  PlanStepStatus status = PlanStepStatus::pending;

  PlanStep copyWith(PlanStepStatus newStatus) const { return {id, title, newStatus}; }
  Json toJson() const;
  // "in_progress" is read as in progress too; any other status text gives pending.
  static PlanStep fromJson(const Json& map);
  bool operator==(const PlanStep&) const = default;
  size_t hash() const;
};
// Every unfinished step completed.
std::vector<PlanStep> finalizePlanStepsOnDone(const std::vector<PlanStep>& steps);
// Steps in progress back to pending; completed and pending ones kept.
std::vector<PlanStep> freezeUnfinishedPlanStepsOnUserCancel(const std::vector<PlanStep>& steps);

struct ThinkingStep {
  ThinkingType type = ThinkingType::reasoning;
  std::string title;
  std::optional<std::string> content;
  DateTime timestamp;
  std::optional<std::string> statusKey;  // "reasoning.working": the text before the first dot is the group

  // Each given value replaces its field; type and timestamp are kept.
  std::shared_ptr<const ThinkingStep> copyWith(std::optional<std::string> newTitle,
                                               std::optional<std::string> newContent = std::nullopt,
                                               std::optional<std::string> newStatusKey = std::nullopt) const;
  std::optional<std::string> statusKeyGroup() const;
  bool isHeartbeat() const;
  Json toJson() const;
  static std::shared_ptr<const ThinkingStep> fromJson(const Json& map);
};
using ThinkingStepPtr = std::shared_ptr<const ThinkingStep>;

struct AgentToolResult {
  std::string toolName;
  bool success = false;
  std::optional<Json> result;
  std::optional<std::string> error;
  DateTime timestamp;
  std::optional<Json> metadata;
  std::optional<std::string> messageToUser;
  std::optional<Json> arguments;
  std::optional<std::string> toolCallId;

  Json toJson() const;
  static std::shared_ptr<const AgentToolResult> fromJson(const Json& map);
};
using AgentToolResultPtr = std::shared_ptr<const AgentToolResult>;

struct PendingToolCall {
  std::string id;
  std::string toolName;
  Json arguments = Json::object();
  ToolCallApprovalStatus status = ToolCallApprovalStatus::pending;
  DateTime timestamp;
  std::optional<std::string> description;
  std::optional<Json> metadata;
  std::optional<std::string> toolCallId;

  std::shared_ptr<const PendingToolCall> copyWith(ToolCallApprovalStatus newStatus) const;
  Json toJson() const;
  static std::shared_ptr<const PendingToolCall> fromJson(const Json& map);
};
using PendingToolCallPtr = std::shared_ptr<const PendingToolCall>;

// A small form asking the user for input. Only stored history carries one; it is kept and written back.
struct AgentElicitationInput {
  std::string name, label, type;
  std::optional<std::string> placeholder;
  bool required = false;
  std::optional<std::vector<std::string>> options;
  std::optional<std::string> defaultValue;

  Json toJson() const;
  static std::shared_ptr<const AgentElicitationInput> fromJson(const Json& map);
};

struct AgentElicitationData {
  std::string elicitationId;
  std::string prompt;
  std::vector<std::shared_ptr<const AgentElicitationInput>> inputs;
  std::optional<std::string> title;
  std::optional<int64_t> timeout;
  std::optional<Json> userResponse;
  bool isCompleted = false;
  bool isCancelled = false;

  Json toJson() const;
  static std::shared_ptr<const AgentElicitationData> fromJson(const Json& map);
};

struct TokenUsageCounts {
  int64_t input = 0, output = 0, total = 0;
  Json toJson() const;
  static TokenUsageCounts fromJson(const Json& map);  // all three integers required
};
using TokenUsageRequest = TokenUsageCounts;
using TokenUsageSession = TokenUsageCounts;

struct TokenUsage {
  TokenUsageSession session;
  TokenUsageRequest currentRequest;
  int64_t maxContextTokens = 0;
  double percentageUsed = 0;
  int64_t remainingTokens = 0;

  Json toJson() const;
  static std::shared_ptr<const TokenUsage> fromJson(const Json& map);
};

// ---- messages -------------------------------------------------------------------------------------------

// The notice an interrupted turn ends with.
inline constexpr const char* kInterruptedTurnNotice = "This turn was interrupted before completion. Retry to continue.";

// An optional field of a copy: not given (empty), given as absent (holds an empty optional) or given a value.
template <class T>
using Settable = std::optional<std::optional<T>>;

class AgentMessage {
 public:
  std::string id;
  AgentMessageType type = AgentMessageType::user;
  std::string content;
  AgentMessageStatus status = AgentMessageStatus::sent;
  DateTime timestamp;
  std::vector<AgentToolResultPtr> toolResults;
  std::vector<AssistantContentBlockPtr> assistantContentBlocks;
  std::vector<PendingToolCallPtr> pendingToolCalls;
  std::optional<Duration> processingTime;
  std::optional<Json> metadata;
  std::optional<std::string> currentToolName;
  std::optional<int64_t> currentToolIndex;
  std::optional<int64_t> totalTools;
  std::optional<double> progressPercentage;
  std::shared_ptr<const AgentElicitationData> elicitationData;
  std::optional<std::string> streamingContent;
  bool isStreaming = false;
  bool interpretingResults = false;
  std::vector<AgentAttachmentPtr> attachments;
  std::shared_ptr<const TokenUsage> tokenUsage;
  std::vector<ThinkingStepPtr> thinkingSteps;
  std::optional<std::string> currentToolMessage;
  std::vector<PlanStep> planSteps;
  std::optional<ConfirmationRequestData> confirmationRequest;

  static AgentMessage user(std::string content);
  static AgentMessage assistant();
  static AgentMessage error(std::string content, std::optional<Json> metadata = std::nullopt);

  struct Changes {
    std::optional<std::vector<AssistantContentBlockPtr>> assistantContentBlocks{};
    std::optional<std::vector<AgentAttachmentPtr>> attachments{};
    Settable<ConfirmationRequestData> confirmationRequest{};
    std::optional<std::string> content{};
    Settable<int64_t> currentToolIndex{};
    Settable<std::string> currentToolMessage{};
    Settable<std::string> currentToolName{};
    std::optional<bool> interpretingResults{};
    std::optional<bool> isStreaming{};
    Settable<Json> metadata{};
    std::optional<std::vector<PendingToolCallPtr>> pendingToolCalls{};
    std::optional<std::vector<PlanStep>> planSteps{};
    Settable<double> progressPercentage{};
    std::optional<AgentMessageStatus> status{};
    Settable<std::string> streamingContent{};
    std::optional<std::vector<ThinkingStepPtr>> thinkingSteps{};
    std::optional<std::vector<AgentToolResultPtr>> toolResults{};
    Settable<int64_t> totalTools{};
  };
  AgentMessage copyWith(const Changes& changes) const;

  bool needsInterruptionMarker() const;
  bool hasPendingConfirmation() const;
  // Cancelled with the notice, pending calls rejected and the question expired; unchanged when not needed.
  AgentMessage markInterrupted() const;

  Json toJson() const;
  static AgentMessage fromJson(const Json& map);

  bool operator==(const AgentMessage& other) const;
  size_t hash() const;
};
using AgentMessagePtr = std::shared_ptr<const AgentMessage>;

// ---- conversations --------------------------------------------------------------------------------------

class AgentConversation {
 public:
  std::string id;  // creation time in epoch milliseconds, as digits
  std::string title;
  std::vector<AgentMessagePtr> messages;
  DateTime createdAt;
  DateTime updatedAt;
  bool isActive = true;
  std::optional<Json> context;
  int64_t schemaVersion = 2;
  int64_t conversationRevision = 0;
  std::optional<DateTime> lastHydratedAt;
  std::optional<int64_t> lastHydratedRevision;
  std::optional<std::string> lastHydratedSessionId;

  static AgentConversation create(std::string title, std::optional<Json> context = std::nullopt);

  struct Changes {
    std::optional<std::string> title{};
    std::optional<std::vector<AgentMessagePtr>> messages{};
    std::optional<DateTime> updatedAt{};
    std::optional<int64_t> conversationRevision{};
  };
  AgentConversation copyWith(const Changes& changes) const;

  // Each change of the message list sets updatedAt to now and counts one revision.
  AgentConversation addMessage(AgentMessage message) const;
  AgentConversation updateMessage(const std::string& messageId, AgentMessage message) const;
  AgentConversation removeMessagesAfterPoint(const std::string& messageId) const;
  AgentConversation removeUserMessageAndResponse(const std::string& messageId) const;
  AgentConversation markInterruptedTurns() const;

  Json toJson() const;
  static AgentConversation fromJson(const Json& map);

  bool operator==(const AgentConversation& other) const;
  size_t hash() const;
};

}  // namespace kestrun
