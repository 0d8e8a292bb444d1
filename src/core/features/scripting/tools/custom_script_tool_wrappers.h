#pragma once
// The data tools a custom script may call and the script-language functions generated for them. Each
// function hands its name and argument map to the run's `_toolExecutor` (see script_tool_callback.h).
#include <set>
#include <string>

#include "core/features/scripting/tools/tool_parameter_schema.h"

namespace kestrun {

// Canonical names of the eleven tools scripts may call; every other tool is refused.
const std::set<std::string>& customScriptAllowedTools();

// The wrapper functions of every allowed tool (each named-argument tool also under its legacy alias),
// for the alias table installed now. Built once per alias table.
std::string generateCustomScriptToolWrappers();

// One named-argument wrapper function called `wrapperName`, sending that name to the tool callback.
std::string generateNamedParamWrapper(const ToolParameterSchema& schema, const std::string& wrapperName);

}  // namespace kestrun
