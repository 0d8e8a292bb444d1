#pragma once
// The chat's record of one event of an agent turn, and the conversions between the chat's forms and the
// agent runtime's: events to records, and the chat's confirmation answer to the runtime's.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/common/enum_names.h"
#include "core/features/agent/chat/confirmation_request.h"
#include "core/kernel/json.h"

namespace kestrun {

namespace agent {
struct AgentEvent;
struct ConfirmationResponsePayload;
}  // namespace agent

enum class SSEEventType {
  assistantMessageStart,
  assistantTextDelta,
  assistantMessageDone,
  thinking,
  toolInstruction,
  done,
  error,
  confirmationRequest,
};
KESTRUN_ENUM_NAMES(SSEEventType, "assistantMessageStart", "assistantTextDelta", "assistantMessageDone", "thinking",
                   "toolInstruction", "done", "error", "confirmationRequest");

// Only the fields of its type are set.
struct SSEEvent {
  SSEEventType type = SSEEventType::done;
  std::optional<std::string> message;
  std::optional<std::string> delta;
  std::optional<std::string> toolCallId;
  std::optional<std::string> tool;
  std::optional<Json> toolInput;  // a map
  std::optional<Json> errorData;  // a map
  std::optional<ConfirmationRequestData> confirmationRequest;

  // "SSEEvent(type: …, message: …, delta: …, tool: …, toolCallId: …, thinkingType: null, planSteps: null)"
  std::string debugString() const;
  bool operator==(const SSEEvent&) const = default;
};

// The chat's answer to a confirmation request.
struct ConfirmationResponse {
  std::string confirmationId;
  std::string optionId;
  bool operator==(const ConfirmationResponse&) const = default;
};

SSEEvent agentEventToSse(const agent::AgentEvent& event);
std::optional<agent::ConfirmationResponsePayload> coreConfirmationResponse(
    const std::optional<ConfirmationResponse>& response);

}  // namespace kestrun
