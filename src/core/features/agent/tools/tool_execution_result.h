#pragma once
// The contract every app tool the assistant calls shares: a tool function over the call's argument map, the
// result envelope it answers with ("success", "error", "message", "data", "metadata") and the one record of
// an executed call that the model, the chat and the tool-call log read.
#include <functional>
#include <optional>
#include <string>

#include "core/kernel/date_time.h"
#include <nlohmann/json.hpp>

#include "core/kernel/json.h"

namespace kestrun::agent {

// JSON arguments in, one JSON value out (as a rule an envelope map; some tools answer with a list or a text).
// May throw; the tool host turns the exception into an error result.
using ToolFunction = std::function<Json(const Json& arguments)>;

struct ToolExecutionResult {
  std::string toolName;
  std::optional<Json> data;
  std::optional<std::string> error;  // absent exactly when the call counts as a success
  DateTime timestamp;                // local
  std::optional<Json> metadata;      // a map
  Json arguments = Json::object();   // as the caller gave them, before any unwrapping
  std::optional<std::string> toolCallId;

  bool success() const { return !error.has_value(); }

  // "tool_name", "result", "error", "timestamp", "success", "metadata" (when set), "arguments",
  // "tool_call_id" (when set).
  Json toJson() const;

  // A value any JSON encoder takes. Our values are JSON already (keys are texts, date-times travel as ISO
  // texts), so this is a deep copy; the date-time overload gives the ISO text.
  static Json makeJsonEncodable(const Json& value);
  static Json makeJsonEncodable(const DateTime& value);
};

// The map a tool is called with: the inner "arguments" map when there is one, else the map itself.
const Json& unwrapToolArguments(const Json& arguments);

// How the tool host reads what a tool answered. A failure envelope keeps only its error (never its message)
// and metadata; "run_code" keeps its whole failed answer as data and under metadata "run_code_result".
// A success passes on its "data" alone when it has one, else the whole map.
ToolExecutionResult readToolOutcome(const std::string& toolName, const Json& outcome, const Json& arguments,
                                    std::optional<std::string> toolCallId, DateTime now);

// The record of a tool that threw: "Error executing tool <name>: <text form of the error>".
ToolExecutionResult toolFailureResult(const std::string& toolName, const std::exception_ptr& error,
                                      const Json& arguments, std::optional<std::string> toolCallId, DateTime now);

// Runs the tool with the unwrapped arguments and reads its outcome; a throw becomes an error record.
// Failures are logged at error level.
ToolExecutionResult executeToolFunction(const std::string& toolName, const ToolFunction& function,
                                        const Json& arguments, std::optional<std::string> toolCallId, DateTime now);

}  // namespace kestrun::agent
