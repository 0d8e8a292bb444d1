#include "core/local_agent_core/tools/tool_aliases.h"

#include <memory>
#include <mutex>

#include "core/local_agent_core/config/agent_config.h"
#include "core/local_agent_core/config/agent_config_service.h"
#include "core/local_agent_core/local_agent_logger.h"

namespace kestrun::agent {
namespace {

std::shared_ptr<const AgentConfig> installedConfig() { return AgentConfigService::instance()->configIfLoaded(); }

ToolAliasMap usableAliases(const ToolAliasMap& served) {
  ToolAliasMap out;
  for (const auto& [canonical, legacy] : served) {
    if (isToolIdentifier(canonical) && isToolIdentifier(legacy))
      out.set(canonical, legacy);
    else
      getLogger().w("[LocalAgent] Ignoring served tool alias \"" + canonical + "\" -> \"" + legacy +
                    "\": tool names must be letters, digits and underscores");
  }
  return out;
}

// The usable part of the installed configuration's aliases, worked out (and warned about) once per
// installed configuration.
ToolAliasMap servedAliases(const std::shared_ptr<const AgentConfig>& config) {
  static std::mutex mutex;
  static std::shared_ptr<const AgentConfig> source;
  static ToolAliasMap usable;
  std::lock_guard lock(mutex);
  if (source != config) {
    usable = usableAliases(config->tools.aliases);
    source = config;
  }
  return usable;
}

}  // namespace

const ToolAliasMap& builtInToolAliases() {
  static const ToolAliasMap aliases{{"metric_query", "kestrun_query"},
                                    {"list_tags", "get_users_tags"},
                                    {"remove_tag", "untag"},
                                    {"get_training_session", "get_training_session_by_id"},
                                    {"list_metrics", "get_users_metrics"},
                                    {"list_sport_types", "get_users_sport_types"}};
  return aliases;
}

const std::set<std::string>& builtInHiddenTools() {
  static const std::set<std::string> hidden{"open_training_session", "open_sleep_session", "open_daily_activity",
                                            "show_widget", "sqlite_query"};
  return hidden;
}

bool isToolIdentifier(std::string_view name) {
  if (name.empty()) return false;
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!letter(name.front())) return false;
  for (char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

ToolAliasMap toolDeprecatedAliases() {
  const auto config = installedConfig();
  if (config && !config->tools.aliases.empty()) {
    ToolAliasMap usable = servedAliases(config);
    if (!usable.empty()) return usable;
  }
  return builtInToolAliases();
}

std::string toCanonicalToolName(const std::string& name) {
  const ToolAliasMap aliases = toolDeprecatedAliases();
  if (aliases.contains(name)) return name;
  for (const auto& [canonical, legacy] : aliases)
    if (legacy == name) return canonical;
  return name;
}

std::vector<std::string> wrapperNamesFor(const std::string& name) {
  std::vector<std::string> names{name};
  const ToolAliasMap aliases = toolDeprecatedAliases();
  if (const std::string* legacy = aliases.find(name)) names.push_back(*legacy);
  return names;
}

std::set<std::string> deprecatedToolNames() {
  std::set<std::string> names;
  for (const auto& [canonical, legacy] : toolDeprecatedAliases()) names.insert(legacy);
  return names;
}

std::set<std::string> hiddenFromModelTools() {
  const auto config = installedConfig();
  if (config && !config->tools.hiddenTools.empty())
    return std::set<std::string>(config->tools.hiddenTools.begin(), config->tools.hiddenTools.end());
  return builtInHiddenTools();
}

bool isModelFacingTool(const std::string& name) { return ModelFacingFilter().allows(name); }

ModelFacingFilter::ModelFacingFilter() : excluded_(hiddenFromModelTools()) {
  excluded_.merge(deprecatedToolNames());
}

}  // namespace kestrun::agent
