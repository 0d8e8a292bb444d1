#pragma once
// Assembles the system prompt of one agent turn from module texts (the agent configuration's, else the
// built-in ones): core behaviour, the user's preferences, tool rules when tools are offered, the skills
// index, rules for the detected intents, the run_code guide, the date and the user's data sources and
// sports. Over the token budget, the data sources, the sport types and the metric reference are dropped,
// in that order.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/local_agent_core/agent/agent_skill.h"

namespace kestrun {
class Clock;
}

namespace kestrun::agent {

struct AgentConfig;

struct PromptToolInfo {
  std::string name;
  std::string requiredParameters;  // the schema's required names joined with ", "; empty when none
};

struct LocalPromptMetadata {
  std::vector<std::string> modules;          // section ids in prompt order, before trimming
  std::vector<std::string> metricReference;  // the effective metric keys when tools were offered
  std::vector<std::string> tools;
  std::optional<std::vector<std::string>> integrations;
  std::optional<std::vector<std::string>> sportTypes;
  std::optional<std::vector<std::string>> intentRules;  // absent when no tools were offered or none detected
  size_t chars = 0;                                     // of the final prompt
  size_t estTokens = 0;
  int tokenBudget = 0;
  bool trimmed = false;
  std::vector<std::string> trimmedSections;

  bool widgetAttachment() const;
  // "modules=[…], tools=[…], …, chars=…, estTokens=…, tokenBudget=…, trimmed=[…]"
  std::string debugString() const;
};

struct LocalPromptBuildResult {
  std::string prompt;
  LocalPromptMetadata metadata;
};

class LocalPromptBuilder {
 public:
  using SkillsProvider = std::function<std::vector<AgentSkill>()>;

  // Without a configuration every module uses its built-in text. `metricKeys`, when given (even empty),
  // are the metadata's metric reference. The date comes from `clock`, else from the process clock.
  explicit LocalPromptBuilder(std::shared_ptr<const AgentConfig> config = nullptr,
                              std::optional<std::vector<std::string>> metricKeys = std::nullopt,
                              SkillsProvider skillsProvider = nullptr, std::string userPreferences = {},
                              std::shared_ptr<const Clock> clock = nullptr);

  // `userText`: the text intents are detected in (the turn's recent context).
  LocalPromptBuildResult buildPrompt(const std::optional<std::vector<std::string>>& integrations,
                                     bool hasWidgetAttachment, int tokenBudget,
                                     const std::optional<std::vector<std::string>>& sportTypes,
                                     const std::vector<PromptToolInfo>& tools, const std::string& userText) const;

 private:
  std::shared_ptr<const AgentConfig> config_;
  std::optional<std::vector<std::string>> metricKeys_;
  SkillsProvider skillsProvider_;
  std::string userPreferences_;
  std::shared_ptr<const Clock> clock_;
};

}  // namespace kestrun::agent
