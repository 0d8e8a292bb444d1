#include "core/local_agent_core/events/agent_event.h"

#include "core/kernel/errors.h"
#include "core/local_agent_core/agent/agent_structured_error.h"
#include "core/local_agent_core/llm/llm_message_types.h"
#include "core/local_agent_core/tools/mcp_tool.h"

namespace kestrun::agent {
namespace {

AgentEvent ofType(AgentEventType type) {
  AgentEvent event;
  event.type = type;
  return event;
}

}  // namespace

AgentEvent AgentEvent::assistantMessageStart() { return ofType(AgentEventType::assistantMessageStart); }
AgentEvent AgentEvent::assistantMessageDone() { return ofType(AgentEventType::assistantMessageDone); }
AgentEvent AgentEvent::done() { return ofType(AgentEventType::done); }

AgentEvent AgentEvent::assistantTextDelta(std::string delta) {
  AgentEvent event = ofType(AgentEventType::assistantTextDelta);
  event.delta = std::move(delta);
  return event;
}

AgentEvent AgentEvent::toolInstruction(const LLMToolCall& call) {
  AgentEvent event = ofType(AgentEventType::toolInstruction);
  event.message = "Executing " + call.name + "...";
  event.toolCallId = call.id;
  event.tool = call.name;
  event.arguments = call.parsedArguments();
  return event;
}

AgentEvent AgentEvent::schemaValidation(const LLMToolCall& call, const std::optional<std::string>& validatorError,
                                        const MCPToolSchema* schema, int repairAttemptsUsed) {
  AgentEvent event = ofType(AgentEventType::schemaValidation);
  const std::string message = validatorError.value_or("invalid tool call");
  Json arguments = Json::parse(call.arguments, nullptr, false);
  if (arguments.is_discarded() || !arguments.is_object()) arguments = Json{{"raw", call.arguments}};
  event.message = message;
  event.data = Json{{"tool_name", call.name},
                    {"tool_call_id", call.id},
                    {"arguments", std::move(arguments)},
                    {"error_message", message},
                    {"schema_description", describeSchema(schema)},
                    {"attempt_number", repairAttemptsUsed + 1},
                    {"max_retries", kMaxToolRepairRetries},
                    {"recovered", false}};
  return event;
}

AgentEvent AgentEvent::confirmationRequest(ConfirmationRequestData confirmation) {
  AgentEvent event = ofType(AgentEventType::confirmationRequest);
  event.confirmation = std::move(confirmation);
  return event;
}

AgentEvent AgentEvent::error(std::string message, Json data) {
  AgentEvent event = ofType(AgentEventType::error);
  event.message = std::move(message);
  event.data = std::move(data);
  return event;
}

AgentEvent AgentEvent::invalidConfirmationResponse(const std::optional<std::string>& reason) {
  return error(reason.value_or("Invalid confirmation response."), Json{{"errorCode", "invalidConfirmationResponse"}});
}

AgentEvent AgentEvent::staleConfirmation() {
  return error("This confirmation request is no longer valid. Please ask again.",
               Json{{"errorCode", "invalidConfirmationResponse"}});
}

AgentEvent AgentEvent::toolRepairExhausted() {
  return error("Something went wrong. Please try rephrasing your request.",
               Json{{"source", "local_agent_loop_tool_repair"}});
}

AgentEvent AgentEvent::failure(std::exception_ptr cause) {
  try {
    if (cause) std::rethrow_exception(cause);
  } catch (const AgentStructuredError& e) {
    return error(e.eventMessage(), e.eventData());
  } catch (const StateError& e) {
    return error(e.what(), Json{{"source", "local_agent_loop"}});
  } catch (...) {
  }
  return error("The local agent encountered an error. Please try again.", Json{{"source", "local_agent_loop"}});
}


}  // namespace kestrun::agent
