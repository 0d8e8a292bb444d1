#include "core/features/agent/tools/tool_execution_result.h"

#include <nlohmann/json.hpp>

#include "core/kernel/error_text.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun::agent {

Json ToolExecutionResult::makeJsonEncodable(const Json& value) {
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& element : value) out.push_back(makeJsonEncodable(element));
    return out;
  }
  if (value.is_object()) {
    Json out = Json::object();
    for (const auto& [key, element] : value.items()) out[key] = makeJsonEncodable(element);
    return out;
  }
  return value;
}

Json ToolExecutionResult::makeJsonEncodable(const DateTime& value) { return value.toIso8601String(); }

Json ToolExecutionResult::toJson() const {
  Json out = Json::object();
  out["tool_name"] = toolName;
  out["result"] = data ? makeJsonEncodable(*data) : Json(nullptr);
  out["error"] = error ? Json(*error) : Json(nullptr);
  // Local time without a zone designator.
  out["timestamp"] = timestamp.toLocal().toIso8601String();
  out["success"] = success();
  if (metadata) out["metadata"] = makeJsonEncodable(*metadata);
  out["arguments"] = makeJsonEncodable(arguments);
  if (toolCallId) out["tool_call_id"] = *toolCallId;
  return out;
}

const Json& unwrapToolArguments(const Json& arguments) {
  if (arguments.is_object()) {
    auto inner = arguments.find("arguments");
    if (inner != arguments.end() && inner->is_object()) return *inner;
  }
  return arguments;
}

namespace {

ToolExecutionResult baseRecord(const std::string& toolName, const Json& arguments,
                               std::optional<std::string> toolCallId, DateTime now) {
  ToolExecutionResult r;
  r.toolName = toolName;
  r.timestamp = now;
  r.arguments = arguments;
  r.toolCallId = std::move(toolCallId);
  return r;
}

std::string textFormOf(const Json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

}  // namespace

ToolExecutionResult readToolOutcome(const std::string& toolName, const Json& outcome, const Json& arguments,
                                    std::optional<std::string> toolCallId, DateTime now) {
  auto r = baseRecord(toolName, arguments, std::move(toolCallId), now);
  if (!outcome.is_object()) {
    r.data = outcome;
    return r;
  }
  // Only the boolean false marks a failure; the text "false" is a success like any other value.
  const auto success = outcome.find("success");
  if (success != outcome.end() && success->is_boolean() && !success->get<bool>()) {
    const auto error = outcome.find("error");
    r.error = error != outcome.end() && !error->is_null() ? textFormOf(*error) : std::string("Tool execution failed");
    Json metadata = Json::object();
    if (auto m = outcome.find("metadata"); m != outcome.end() && m->is_object()) metadata = *m;
    if (toolName == "run_code") {
      metadata["run_code_result"] = ToolExecutionResult::makeJsonEncodable(outcome);
      r.data = outcome;
    }
    if (!metadata.empty()) r.metadata = std::move(metadata);
    LogManager::logger().error("MCP tool " + toolName + " failed: " + *r.error);
    return r;
  }
  if (auto m = outcome.find("metadata"); m != outcome.end()) r.metadata = *m;
  if (auto d = outcome.find("data"); d != outcome.end()) {
    r.data = *d;
  } else {
    r.data = outcome;
  }
  return r;
}

ToolExecutionResult toolFailureResult(const std::string& toolName, const std::exception_ptr& error,
                                      const Json& arguments, std::optional<std::string> toolCallId, DateTime now) {
  auto r = baseRecord(toolName, arguments, std::move(toolCallId), now);
  r.error = "Error executing tool " + toolName + ": " + errorTextForm(error);
  LogManager::logger().error(*r.error);
  return r;
}

ToolExecutionResult executeToolFunction(const std::string& toolName, const ToolFunction& function,
                                        const Json& arguments, std::optional<std::string> toolCallId, DateTime now) {
  Json outcome;
  try {
    outcome = function(unwrapToolArguments(arguments));
  } catch (...) {
    return toolFailureResult(toolName, std::current_exception(), arguments, std::move(toolCallId), now);
  }
  return readToolOutcome(toolName, outcome, arguments, std::move(toolCallId), now);
}

}  // namespace kestrun::agent
