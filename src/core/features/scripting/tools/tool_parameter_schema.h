#pragma once
// The named arguments of the data tools that scripts call as functions, in the form the generated script
// wrappers declare them. Custom scripts and the agent's code sandbox read the same table.
#include <string>
#include <string_view>
#include <vector>

namespace kestrun {

struct ParameterDef {
  std::string name;  // the argument key
  std::string type;  // the parameter's type in the script language ("List<String>", "int?")
  bool required = false;
};

struct ToolParameterSchema {
  std::string name;  // canonical tool name
  std::vector<ParameterDef> parameters;
  std::string description;
};

// The twelve tools called with named arguments, in their fixed order.
const std::vector<ToolParameterSchema>& namedParamToolSchemas();
// The tools called with one argument map, in their fixed order.
const std::vector<std::string>& mapArgumentToolNames();
// The schema of a named-argument tool; none for any other name.
const ToolParameterSchema* namedParamToolSchema(std::string_view toolName);

}  // namespace kestrun
