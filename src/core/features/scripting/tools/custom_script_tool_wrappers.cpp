#include "core/features/scripting/tools/custom_script_tool_wrappers.h"

#include <mutex>
#include <optional>
#include <vector>

#include "core/local_agent_core/tools/tool_aliases.h"

namespace kestrun {
namespace {

std::string trimmed(const std::string& text) {
  const auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
  size_t begin = 0, end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// The names `wrapperNamesFor` gives (the tool's name, then its legacy alias), read from one snapshot of the
// alias table so the cached text matches the table it is cached for.
std::vector<std::string> wrapperNames(const agent::ToolAliasMap& aliases, const std::string& tool) {
  std::vector<std::string> names{tool};
  if (const std::string* legacy = aliases.find(tool)) names.push_back(*legacy);
  return names;
}

std::string buildWrappers(const agent::ToolAliasMap& aliases) {
  const auto& allowed = customScriptAllowedTools();
  std::string text;
  std::set<std::string> written;
  for (const auto& schema : namedParamToolSchemas()) {
    if (!allowed.contains(schema.name)) continue;
    for (const auto& name : wrapperNames(aliases, schema.name))
      if (written.insert(name).second) text += generateNamedParamWrapper(schema, name) + "\n";
  }
  for (const auto& tool : mapArgumentToolNames()) {
    if (!allowed.contains(tool)) continue;
    text += "Future<dynamic> " + tool + "(Map<String, dynamic> args) async {\n  return await _toolExecutor('" + tool +
            "', args);\n}\n\n";
  }
  return text;
}

}  // namespace

const std::set<std::string>& customScriptAllowedTools() {
  static const std::set<std::string> allowed = {
      "metric_query",         "list_metrics",         "list_tags",
      "create_tag",           "assign_tag",           "remove_tag",
      "list_sport_types",     "get_training_session", "get_planned_sessions",
      "list_training_templates", "list_scheduled_sessions"};
  return allowed;
}

std::string generateNamedParamWrapper(const ToolParameterSchema& schema, const std::string& wrapperName) {
  if (schema.parameters.empty())
    return "Future<dynamic> " + wrapperName + "() async {\n  return await _toolExecutor('" + wrapperName +
           "', {});\n}\n";
  std::string declarations, assignments;
  for (const auto& p : schema.parameters) {
    if (!declarations.empty()) declarations += ",\n    ";
    declarations += (p.required ? "required " : "") + p.type + " " + p.name;
    assignments += p.required ? "args['" + p.name + "'] = " + p.name + ";"
                              : "if (" + p.name + " != null) args['" + p.name + "'] = " + p.name + ";";
    assignments += "\n";
  }
  return "Future<dynamic> " + wrapperName + "({\n    " + declarations +
         ",\n  }) async {\n  final args = <String, dynamic>{};\n      " + trimmed(assignments) +
         "\n  return await _toolExecutor('" + wrapperName + "', args);\n}\n";
}

std::string generateCustomScriptToolWrappers() {
  static std::mutex mutex;
  static std::optional<agent::ToolAliasMap> builtFor;
  static std::string text;
  const agent::ToolAliasMap aliases = agent::toolDeprecatedAliases();
  std::lock_guard lock(mutex);
  // The map compares by content, not order; the wrappers follow the schema order, so order does not matter.
  if (!builtFor || !(*builtFor == aliases)) {
    text = buildWrappers(aliases);
    builtFor = aliases;
  }
  return text;
}

}  // namespace kestrun
