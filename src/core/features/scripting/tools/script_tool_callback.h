#pragma once
// The `_toolExecutor` of one script run: tests a call against the allowed tools, hands it to the tool host
// on the thread the host wants and gives the script a future of the answer.
#include <functional>
#include <memory>

#include "core/features/scripting/runtime/runtime.h"

namespace kestrun {

class ScriptToolHost;

// Runs a task on the thread the tool host wants; the task completes the script's future itself.
using ToolCallDispatch = std::function<void(std::function<void()> task)>;

// A bridged function of `runtime` taking (tool name, argument map). Without a host every call answers the
// "not available" text.
script::Value makeCustomScriptToolCallback(script::Runtime& runtime, std::shared_ptr<ScriptToolHost> host,
                                           ToolCallDispatch dispatch);

}  // namespace kestrun
