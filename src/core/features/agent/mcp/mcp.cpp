#include "core/features/agent/mcp/mcp.h"

#include <QCoreApplication>
#include <nlohmann/json.hpp>

#include "core/common/json_text.h"
#include "core/kernel/clock.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun::agent {

Json ToolCall::toJson() const {
  Json out = Json::object();
  out["tool_name"] = toolName;
  out["arguments"] = arguments;
  if (toolCallId) out["tool_call_id"] = *toolCallId;
  return out;
}

std::string ToolCall::debugString() const {
  return "ToolCall(toolName: " + toolName + ", arguments: " + valueToText(arguments) + ")";
}

void MCP::registerTool(const std::string& name, ToolFunction function) {
  std::lock_guard lock(mutex_);
  tools_.set(name, std::move(function));
}

ToolFunction MCP::getTool(const std::string& name) const {
  std::lock_guard lock(mutex_);
  const ToolFunction* f = tools_.find(name);
  return f ? *f : ToolFunction{};
}

std::vector<std::string> MCP::registeredTools() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  names.reserve(tools_.size());
  for (const auto& [name, function] : tools_) names.push_back(name);
  return names;
}

ToolExecutionResult MCP::execute(const ToolCall& call, const ToolOverrides* toolOverrides) const {
  Logger& log = getLogger();
  const std::string& name = call.toolName;
  log.debug("Executing MCP tool: " + name + " with args: " + valueToText(call.arguments));
  ToolFunction function;
  if (toolOverrides) {
    if (auto it = toolOverrides->find(name); it != toolOverrides->end()) {
      log.debug("Using override for tool: " + name);
      function = it->second;
    }
  }
  if (!function) function = getTool(name);
  const DateTime now = clock().now();
  if (!function) {
    ToolExecutionResult unknown;
    unknown.toolName = name;
    unknown.error = "Unknown tool: " + name;
    unknown.timestamp = now;
    unknown.arguments = call.arguments;
    unknown.toolCallId = call.toolCallId;
    log.error(*unknown.error);
    return unknown;
  }
  ToolExecutionResult result = executeToolFunction(name, function, call.arguments, call.toolCallId, now);
  if (result.success()) {
    log.debug("MCP tool " + name + " executed successfully");
    std::string keys;
    if (call.arguments.is_object())
      for (const auto& [key, value] : call.arguments.items()) keys += (keys.empty() ? "" : ", ") + key;
    log.debug("MCP tool " + name + " result created with arguments: [" + keys + "]");
  }
  return result;
}

ToolExecutionProgressController& toolExecutionProgressController() {
  static ToolExecutionProgressController* controller = [] {
    auto* c = new ToolExecutionProgressController;  // lives for the whole process, on the UI thread
    if (QCoreApplication::instance()) c->moveToThread(QCoreApplication::instance()->thread());
    return c;
  }();
  return *controller;
}

}  // namespace kestrun::agent
