#pragma once
// The agent's tool host as custom scripts reach it. The agent registers its host under this interface when
// its tools are set up; while none is registered, scripts get the "not available" text from tool calls.
#include <string>

#include "core/features/agent/tools/tool_execution_result.h"
#include "core/kernel/json.h"

class QObject;

namespace kestrun {

class ScriptToolHost {
 public:
  virtual ~ScriptToolHost() = default;
  // Runs the tool registered under the name with the argument map. Failures come back as the result's
  // error, never as an exception.
  virtual agent::ToolExecutionResult execute(const std::string& toolName, const Json& arguments) = 0;
  // The object whose thread must run `execute` (its event loop must be running); none: any thread.
  virtual QObject* executionContext() const { return nullptr; }
};

}  // namespace kestrun
