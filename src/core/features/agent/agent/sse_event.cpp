#include "core/features/agent/agent/sse_event.h"

#include <nlohmann/json.hpp>

#include "core/local_agent_core/events/agent_event.h"

namespace kestrun {
namespace {

std::string orNull(const std::optional<std::string>& text) { return text ? *text : "null"; }

// A freshly announced question is always pending: nothing has been chosen yet.
ConfirmationRequestData chatConfirmation(const agent::ConfirmationRequestData& core) {
  ConfirmationRequestData chat;
  chat.confirmationId = core.confirmationId;
  chat.confirmationPurpose = core.confirmationPurpose;
  chat.confirmationPrompt = core.confirmationPrompt.value_or("");
  chat.confirmationOptions = core.confirmationOptions;
  chat.status = ConfirmationRequestStatus::pending;
  return chat;
}

}  // namespace

std::string SSEEvent::debugString() const {
  return "SSEEvent(type: SSEEventType." + std::string(toName(type)) + ", message: " + orNull(message) +
         ", delta: " + orNull(delta) + ", tool: " + orNull(tool) + ", toolCallId: " + orNull(toolCallId) +
         ", thinkingType: null, planSteps: null)";
}

SSEEvent agentEventToSse(const agent::AgentEvent& event) {
  using T = agent::AgentEventType;
  SSEEvent out;
  switch (event.type) {
    case T::assistantMessageStart:
      out.type = SSEEventType::assistantMessageStart;
      break;
    case T::assistantTextDelta:
      out.type = SSEEventType::assistantTextDelta;
      out.delta = event.delta;
      break;
    case T::assistantMessageDone:
      out.type = SSEEventType::assistantMessageDone;
      break;
    case T::toolInstruction:
      out.type = SSEEventType::toolInstruction;
      out.message = event.message;
      out.toolCallId = event.toolCallId;
      out.tool = event.tool;
      out.toolInput = event.arguments;
      break;
    case T::schemaValidation:
      out.type = SSEEventType::thinking;
      out.message = "";
      break;
    case T::done:
      out.type = SSEEventType::done;
      break;
    case T::error:
      out.type = SSEEventType::error;
      out.message = event.message;
      out.errorData = event.data;
      break;
    case T::confirmationRequest:
      out.type = SSEEventType::confirmationRequest;
      if (event.confirmation) out.confirmationRequest = chatConfirmation(*event.confirmation);
      break;
  }
  return out;
}

std::optional<agent::ConfirmationResponsePayload> coreConfirmationResponse(
    const std::optional<ConfirmationResponse>& response) {
  if (!response) return std::nullopt;
  return agent::ConfirmationResponsePayload{response->confirmationId, response->optionId};
}

}  // namespace kestrun
