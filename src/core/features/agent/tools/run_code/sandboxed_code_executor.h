#pragma once
// The run_code tool: model-written code is checked, wrapped in a prelude that binds the app's tools, `log`
// and `emit_visualization`, and run by the script interpreter on a worker thread of its own runtime under a
// hard time limit. The program's tool calls are carried out on the calling (UI) thread through the tool
// host; at the limit the run is cancelled and abandoned, and its channel closed so late calls are dropped.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/features/agent/tools/run_code/sandbox_errors.h"
#include "core/features/scripting/runtime/runtime.h"
#include <nlohmann/json.hpp>

#include "core/kernel/json.h"

namespace kestrun {
class ScriptToolHost;
}

namespace kestrun::agent {

struct SandboxMessage;

struct ToolCallRecord {
  std::string toolName;
  Json arguments = Json::object();
  std::optional<Json> result;  // absent on failure
  std::optional<std::string> error;
  std::chrono::microseconds executionTime{0};
  Json toJson() const;
};

struct CodeExecutionResult {
  Json returnValue;  // null when the program did not return
  std::vector<std::string> logs;
  std::vector<ToolCallRecord> toolCalls;
  std::vector<std::string> errors;
  std::vector<StructuredError> structuredErrors;
  std::vector<Json> visualizations;
  Json toJson() const;
};

struct SandboxOptions {
  std::chrono::milliseconds timeout{30000};
  std::shared_ptr<ScriptToolHost> toolHost;   // none: the host registered in the service container
  std::function<bool()> writeToolsApproved;  // none: the allowAiToolCallsByDefault setting
  std::function<std::chrono::steady_clock::time_point()> now;  // none: the steady clock
  script::RunLimits limits;                  // heap, step and depth budgets; the deadline is derived
};

// The wrapped source of a program and where the program sits in it.
struct WrappedCode {
  std::string source;   // prelude, program, runMain entry
  std::string program;  // the code without its leading directives
  int lineOffset = 0;   // line breaks in the prelude
};

class SandboxedCodeExecutor {
 public:
  explicit SandboxedCodeExecutor(SandboxOptions options = {});
  // Never throws.
  CodeExecutionResult execute(const std::string& code);

  static WrappedCode wrapCodeWithBridges(const std::string& code);
  static const char* libraryUri() { return "package:sandbox/main.dart"; }

  // Runs of any executor whose worker thread is still running; a test waits for none to be left.
  static int runningWorkers();
  static bool waitForNoRunningWorkers(std::chrono::milliseconds limit);

 private:
  struct Run;
  void handleTool(Run& run, const SandboxMessage& message);
  void handleVisualization(const Json& artifact);
  void handleRemoteError(const std::string& message, const std::string& stackTrace);
  CodeExecutionResult buildResult(Json returnValue) const;

  SandboxOptions options_;
  std::vector<std::string> logs_;
  std::vector<ToolCallRecord> toolCalls_;
  std::vector<std::string> errors_;
  std::vector<StructuredError> structuredErrors_;
  std::vector<Json> visualizations_;
  std::string code_;
  int lineOffset_ = 0;
};

// The envelope the model reads, keys in their fixed order.
Json runCodeEnvelope(const CodeExecutionResult& result);

// The registered tool function; never throws.
Json runCodeTool(const Json& args);
Json runCodeToolWithOptions(const Json& args, SandboxOptions options);

}  // namespace kestrun::agent
