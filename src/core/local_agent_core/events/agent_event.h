#pragma once
// The events through which one agent turn reaches its caller, and named builders for their payloads, so
// every part of the runtime reports the same texts and data.
#include <exception>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/common/enum_names.h"
#include "core/kernel/json.h"
#include "core/local_agent_core/events/confirmation_request_data.h"

namespace kestrun::agent {

struct LLMToolCall;
struct MCPToolSchema;

// The order matters only to code that switches on the type; nothing stores it.
enum class AgentEventType {
  assistantMessageStart,
  assistantTextDelta,
  assistantMessageDone,
  toolInstruction,
  schemaValidation,
  done,
  error,
  confirmationRequest,
};

inline constexpr int kMaxToolRepairRetries = 2;

// Only the fields named for a type are set.
struct AgentEvent {
  AgentEventType type = AgentEventType::done;
  std::optional<std::string> message;
  std::optional<std::string> delta;
  std::optional<std::string> toolCallId;
  std::optional<std::string> tool;  // as the call stands after normalisation: a legacy alias stays
  std::optional<Json> arguments;    // a JSON object
  std::optional<Json> data;         // a JSON object
  std::optional<ConfirmationRequestData> confirmation;

  static AgentEvent assistantMessageStart();
  static AgentEvent assistantTextDelta(std::string delta);
  static AgentEvent assistantMessageDone();
  static AgentEvent done();
  // "Executing <tool>...", the call's id, name and parsed arguments.
  static AgentEvent toolInstruction(const LLMToolCall& call);
  // A call that failed validation. `schema` is the offered tool's schema (nullptr when the tool has none);
  // `repairAttemptsUsed` counts the repair attempts already spent in this turn.
  static AgentEvent schemaValidation(const LLMToolCall& call, const std::optional<std::string>& validatorError,
                                     const MCPToolSchema* schema, int repairAttemptsUsed);
  static AgentEvent confirmationRequest(ConfirmationRequestData confirmation);
  static AgentEvent error(std::string message, Json data);

  // The error causes of a turn.
  static AgentEvent invalidConfirmationResponse(const std::optional<std::string>& reason);
  static AgentEvent staleConfirmation();  // an accepted answer whose saved tool batch is gone
  static AgentEvent toolRepairExhausted();
  // An AgentStructuredError with its own text and data; a state error with its message; anything else
  // with the generic text.
  static AgentEvent failure(std::exception_ptr error);

  bool operator==(const AgentEvent&) const = default;
};

}  // namespace kestrun::agent

namespace kestrun {
template <>
struct EnumNames<agent::AgentEventType> {
  static constexpr std::string_view typeName = "AgentEventType";
  static constexpr auto names = std::to_array<std::string_view>(
      {"assistantMessageStart", "assistantTextDelta", "assistantMessageDone", "toolInstruction", "schemaValidation",
       "done", "error", "confirmationRequest"});
};
}  // namespace kestrun
