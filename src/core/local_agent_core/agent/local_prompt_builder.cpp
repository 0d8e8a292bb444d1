#include "core/local_agent_core/agent/local_prompt_builder.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/common/text.h"
#include "core/kernel/clock.h"
#include "core/local_agent_core/config/agent_config.h"
#include "core/local_agent_core/prompts/built_in_prompts.h"

namespace kestrun::agent {
namespace {

namespace prompts = built_in_prompts;
using Names = std::vector<std::string>;

constexpr int kPromptReserveTokens = 500;

// The configuration's text when it has one, else the built-in text.
const std::string& chosen(const std::string& configured, const std::string& builtIn) {
  return configured.empty() ? builtIn : configured;
}

std::string joined(const Names& names, const char* separator) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) out += (i ? separator : "") + names[i];
  return out;
}

std::string listText(const Names& names) { return "[" + joined(names, ", ") + "]"; }

std::string escapedXmlText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}


bool isVisualizationRequest(const std::string& userText) {
  if (trimmed(userText).empty()) return false;
  const std::string lower = asciiLower(userText);
  for (const char* word : {"graph", "chart", "plot", "visualiz", "widget"})
    if (textContains(lower, word)) return true;
  return false;
}

void addOnce(Names& kinds, const std::string& kind) {
  if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
}

Names intentsFromKeywords(const std::string& userText) {
  Names kinds;
  if (trimmed(userText).empty()) return kinds;
  const std::string lower = asciiLower(userText);
  auto any = [&](std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return textContains(lower, w); });
  };
  if (isVisualizationRequest(userText)) addOnce(kinds, "visualization");
  if (any({"template", "workout plan", "training plan"})) addOnce(kinds, "training_management");
  if (any({"schedule", "calendar", "planned session", "calendar item"})) addOnce(kinds, "schedule_management");
  if (any({"calculate", "compute", "correlation", "aggregate"})) addOnce(kinds, "analysis");
  return kinds;
}

Names detectIntentRuleKinds(const AgentConfig* config, const std::vector<PromptToolInfo>& tools,
                            const std::string& userText) {
  Names kinds;
  if (config && !config->tools.moduleMap.empty()) {
    for (const auto& tool : tools) {
      const std::string* module = config->tools.moduleMap.find(tool.name);
      if (!module) continue;
      if (*module == "widgets") addOnce(kinds, "visualization");
      else if (*module == "training") addOnce(kinds, "training_management");
      else if (*module == "schedule" || *module == "schedule_management") addOnce(kinds, "schedule_management");
      else if (*module == "analysis") addOnce(kinds, "analysis");
    }
  } else {
    kinds = intentsFromKeywords(userText);
  }
  if (isVisualizationRequest(userText)) addOnce(kinds, "visualization");
  return kinds;
}

std::string intentRulesText(const AgentConfig* config, const Names& kinds) {
  const auto& builtIn = prompts::intentRules(PromptWording::builder);
  const auto& table = config && !config->promptModules.intentRules.empty() ? config->promptModules.intentRules : builtIn;
  Names texts;
  for (const auto& kind : kinds) {
    const std::string* text = table.find(kind);
    if (!text || text->empty()) text = builtIn.find(kind);
    if (text && !text->empty()) texts.push_back(*text);
  }
  return texts.empty() ? std::string() : "## Request-specific rules\n" + joined(texts, "\n");
}

std::string toolContext(const std::vector<PromptToolInfo>& tools) {
  std::string out = "## Available tools\nYou have access to these tools for this request:\n";
  for (size_t i = 0; i < tools.size(); ++i) {
    if (i) out += '\n';
    out += "- " + tools[i].name;
    if (!tools[i].requiredParameters.empty()) out += " (" + tools[i].requiredParameters + ")";
  }
  return out + "\n\n" + prompts::toolContextClosing();
}

std::string skillsIndex(const std::vector<AgentSkill>& skills) {
  Names entries;
  for (const auto& skill : skills) entries.push_back(skill.indexEntry());
  return "## Skills\nSkills provide specialized instructions for specific task types. If a request matches a skill "
         "below, call `get_skill` with its name to load the full instructions BEFORE answering, the body is not "
         "included here, only this index.\n\n<available_skills>\n" +
         joined(entries, "\n") + "\n</available_skills>";
}

std::string dateContext(const DateTime& now) {
  static constexpr std::array<const char*, 7> kWeekdays{"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                        "Friday", "Saturday", "Sunday"};
  char date[32];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", now.year(), now.month(), now.day());
  return std::string("## Current date\nToday is ") + kWeekdays[static_cast<size_t>(now.weekday() - 1)] + ", " + date +
         ". All dates are in the user's local timezone.\n- \"last week\" means the 7 days ending today. \"this "
         "month\" means from the 1st of the current month to today.";
}

size_t estimatedTokens(size_t characters) { return (characters + 3) / 4; }

struct Trimmed {
  std::string prompt;
  Names sections;
};

// Drops whole "## " sections in a fixed order until the prompt fits; nothing else is ever removed.
Trimmed trimToTokenBudget(const std::string& prompt, int tokenBudget) {
  const long long allowed = static_cast<long long>(tokenBudget) - kPromptReserveTokens;
  if (static_cast<long long>(estimatedTokens(utf16Length(prompt))) <= allowed) return {prompt, {}};
  Names parts;
  size_t start = 0;
  for (size_t at = prompt.find("\n## "); at != std::string::npos; at = prompt.find("\n## ", at + 1)) {
    parts.push_back(prompt.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(prompt.substr(start));

  auto length = [&] {
    size_t n = parts.empty() ? 0 : parts.size() - 1;
    for (const auto& p : parts) n += utf16Length(p);
    return n;
  };
  Names dropped;
  static constexpr std::array<std::pair<const char*, const char*>, 3> kDroppable{
      {{"## Active data sources", "active_integrations"},
       {"## User sport types", "user_sport_types"},
       {"## Metric reference", "metric_reference"}}};
  for (const auto& [heading, name] : kDroppable) {
    if (static_cast<long long>(estimatedTokens(length())) <= allowed) break;
    const auto before = parts.size();
    parts.erase(std::remove_if(parts.begin(), parts.end(),
                               [heading = std::string_view(heading)](const std::string& part) {
                                 const size_t first = part.find_first_not_of(" \t\r\n\f\v");
                                 return first != std::string::npos && part.compare(first, heading.size(), heading) == 0;
                               }),
                parts.end());
    if (parts.size() != before) dropped.push_back(name);
  }
  return {joined(parts, "\n"), dropped};
}

}  // namespace

bool LocalPromptMetadata::widgetAttachment() const {
  return std::find(modules.begin(), modules.end(), "widget_attachment_rules") != modules.end();
}

std::string LocalPromptMetadata::debugString() const {
  Names items{"modules=" + listText(modules)};
  if (!tools.empty()) items.push_back("tools=" + listText(tools));
  if (!metricReference.empty()) items.push_back("metricReference=" + listText(metricReference));
  if (integrations && !integrations->empty()) items.push_back("integrations=" + listText(*integrations));
  if (sportTypes && !sportTypes->empty()) items.push_back("sportTypes=" + listText(*sportTypes));
  if (intentRules && !intentRules->empty()) items.push_back("intentRules=" + listText(*intentRules));
  if (widgetAttachment()) items.push_back("widgetAttachment=true");
  items.push_back("chars=" + std::to_string(chars));
  items.push_back("estTokens=" + std::to_string(estTokens));
  items.push_back("tokenBudget=" + std::to_string(tokenBudget));
  if (trimmed) items.push_back("trimmed=" + listText(trimmedSections));
  return joined(items, ", ");
}

LocalPromptBuilder::LocalPromptBuilder(std::shared_ptr<const AgentConfig> config,
                                       std::optional<std::vector<std::string>> metricKeys,
                                       SkillsProvider skillsProvider, std::string userPreferences,
                                       std::shared_ptr<const Clock> clock)
    : config_(std::move(config)),
      metricKeys_(std::move(metricKeys)),
      skillsProvider_(std::move(skillsProvider)),
      userPreferences_(std::move(userPreferences)),
      clock_(std::move(clock)) {}

LocalPromptBuildResult LocalPromptBuilder::buildPrompt(const std::optional<std::vector<std::string>>& integrations,
                                                       bool hasWidgetAttachment, int tokenBudget,
                                                       const std::optional<std::vector<std::string>>& sportTypes,
                                                       const std::vector<PromptToolInfo>& tools,
                                                       const std::string& userText) const {
  static const PromptModules kNoModules;
  const AgentConfig* config = config_.get();
  const PromptModules& configured = config ? config->promptModules : kNoModules;

  Names sections;
  LocalPromptMetadata md;
  auto add = [&](std::string text, std::initializer_list<const char*> ids) {
    sections.push_back(std::move(text));
    md.modules.insert(md.modules.end(), ids.begin(), ids.end());
  };

  add(chosen(configured.core.minimal, prompts::core(PromptWording::builder)), {"core_behavior"});
  if (const std::string preferences = trimmed(userPreferences_); !preferences.empty())
    add("## User preferences\nThe user provided these preferences for every AI request. Follow them when relevant "
        "unless they conflict with higher-priority instructions.\n<user_preferences>\n" +
            escapedXmlText(preferences) + "\n</user_preferences>",
        {"user_preferences"});
  if (hasWidgetAttachment) add(prompts::attachedWidget(), {"widget_attachment_rules"});

  if (!tools.empty()) {
    for (const auto& tool : tools) md.tools.push_back(tool.name);
    sections.push_back(chosen(configured.toolCalling, prompts::toolCalling()));
    sections.push_back(toolContext(tools));
    sections.push_back(chosen(configured.queryRules, prompts::queryRules(PromptWording::builder)));
    sections.push_back(chosen(configured.widgetEmbed, prompts::widgetEmbed()));
    sections.push_back(prompts::entityEmbed());
    md.modules.insert(md.modules.end(), {"tool_calling", "metric_reference", "available_tools", "query_rules",
                                         "widget_embed_rules", "entity_embed_rules"});

    if (skillsProvider_)
      if (const auto skills = skillsProvider_(); !skills.empty()) add(skillsIndex(skills), {"agent_skills"});

    const Names kinds = detectIntentRuleKinds(config, tools, userText);
    if (!kinds.empty()) md.intentRules = kinds;
    if (std::string rules = intentRulesText(config, kinds); !rules.empty()) add(std::move(rules), {"request_specific_rules"});

    auto offered = [&](const char* name) {
      return std::any_of(tools.begin(), tools.end(), [&](const PromptToolInfo& t) { return t.name == name; });
    };
    if (offered("run_code")) {
      std::string guide = chosen(configured.runCodeGuide, prompts::runCodeGuide(PromptWording::builder));
      md.modules.push_back("run_code_guide");
      if (std::find(kinds.begin(), kinds.end(), "training_management") != kinds.end()) {
        guide += "\n\n" + prompts::runCodeTrainingAddOn();
        md.modules.push_back("run_code_training_addon");
      }
      if (textContains(asciiLower(userText), "tag")) {
        guide += "\n\n" + prompts::runCodeTagAddOn();
        md.modules.push_back("run_code_tag_addon");
      }
      sections.push_back(std::move(guide));
    }
    if (offered("todo_write")) add(chosen(configured.planning, prompts::planning()), {"planning"});

    if (metricKeys_)
      md.metricReference = *metricKeys_;
    else
      md.metricReference = configured.metricKeys.empty() ? prompts::metricKeys() : configured.metricKeys;
  }

  add(dateContext(clock_ ? clock_->now() : clock().now()), {"current_date"});
  if (integrations && !integrations->empty())
    add("## Active data sources\n" + joined(*integrations, ", "), {"active_integrations"});
  if (sportTypes && !sportTypes->empty()) add("## User sport types\n" + joined(*sportTypes, ", "), {"user_sport_types"});

  Trimmed result = trimToTokenBudget(joined(sections, "\n\n"), tokenBudget);
  md.integrations = integrations;
  md.sportTypes = sportTypes;
  md.chars = utf16Length(result.prompt);
  md.estTokens = estimatedTokens(md.chars);
  md.tokenBudget = tokenBudget;
  md.trimmed = !result.sections.empty();
  md.trimmedSections = std::move(result.sections);
  return {std::move(result.prompt), std::move(md)};
}

}  // namespace kestrun::agent
