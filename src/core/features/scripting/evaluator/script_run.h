#pragma once
// One run of a generated custom-script source: compiled (through the shared program cache), run on a
// pooled run thread (a thread of its own when all are busy) under the run's limits, with the log and tool
// callbacks bridged in. The calling thread waits; while it waits it serves the tool calls the host wants on
// that thread, so a caller on the host's thread cannot deadlock the run. A run past its deadline is stopped by the runtime, never left behind.
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/features/scripting/runtime/runtime.h"
#include "core/kernel/json.h"

namespace kestrun {

class ScriptToolHost;

struct ScriptRunRequest {
  std::string source;         // the whole generated file
  std::string entryFunction;  // called with (log callback, tool callback, converted input)
  Json input;                 // a map, or a list of maps
  script::RunLimits limits;   // the deadline is the script's time limit
  std::shared_ptr<ScriptToolHost> toolHost;  // none: tool calls answer the "not available" text
};

struct ScriptRunOutcome {
  enum class Status { finished, timedOut, failed };
  Status status = Status::failed;
  Json value;                     // finished: the entry function's value as an app value
  std::string error;              // failed: the error's text form ("CompileError: …", "Exception: …")
  std::string stackTrace;         // failed: the script's stack, when it has one
  std::vector<std::string> logs;  // every line logged, also when the run did not finish
};

// The library the generated source is compiled as.
inline constexpr const char* kCustomScriptLibrary = "package:custom_script/main.dart";

ScriptRunOutcome runCustomScript(const ScriptRunRequest& request);

}  // namespace kestrun
