#include "core/features/scripting/tools/script_tool_callback.h"

#include <nlohmann/json.hpp>
#include <string>

#include "core/features/scripting/evaluator/script_value_conversion.h"
#include "core/features/scripting/runtime/host_future.h"
#include "core/features/scripting/tools/custom_script_tool_wrappers.h"
#include "core/features/scripting/tools/script_tool_host.h"
#include "core/local_agent_core/tools/tool_aliases.h"

namespace kestrun {

using script::Runtime;
using script::Value;

Value makeCustomScriptToolCallback(Runtime& runtime, std::shared_ptr<ScriptToolHost> host, ToolCallDispatch dispatch) {
  auto call = [host = std::move(host), dispatch = std::move(dispatch)](Runtime& rt, std::vector<Value> args) -> Value {
    if (args.size() < 2) return rt.completedFuture(Value());
    const std::string toolName = args[0].isString() ? args[0].asString().toStdString() : std::string();
    if (!host) return rt.completedFuture(rt.string("Error: Data tools not available in this context."));
    Json arguments = scriptValueToApp(rt, args[1], false);
    if (!arguments.is_object()) arguments = Json::object();
    const std::string canonical = agent::toCanonicalToolName(toolName);
    if (!customScriptAllowedTools().contains(canonical))
      return rt.completedFuture(rt.string(QString::fromStdString("Error: Tool \"" + toolName +
                                                                 "\" is not available in custom scripts.")));
    // The host gets the canonical name: an alias table may give an allowed tool a forbidden tool's name as
    // its alias, and the host, which knows aliases too, would run the forbidden tool under it.
    auto answer = std::make_shared<script::HostFuture>();
    dispatch([host, canonical, toolName, arguments = std::move(arguments), answer] {
      try {
        const agent::ToolExecutionResult result = host->execute(canonical, arguments);
        if (!result.error)
          answer->complete(result.data.value_or(Json()));  // the runtime turns it into script values on await
        else
          answer->fail("Tool " + toolName + " failed: " + *result.error);
      } catch (const std::exception& error) {
        answer->fail("Tool " + toolName + " failed: " + error.what());
      } catch (...) {
        answer->fail("Tool " + toolName + " failed: unknown error");
      }
    });
    return rt.future(std::move(answer));
  };
  return runtime.function("toolCallback", script::BridgedFunction(std::move(call)));
}

}  // namespace kestrun
