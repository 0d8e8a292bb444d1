#pragma once
// The agent's skills: six system skills that come with the app and the user's own, each a folder with a
// "SKILL.md" in the user skills folder ("agent_skills" in the settings folder). A user skill replaces the
// system skill of the same name in its place. Also the skills the user switched off and the get_skill tool.
// Thread-safe; the files are read and written on the calling thread.
#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/kernel/json.h"
#include "core/local_agent_core/agent/agent_skill.h"

namespace kestrun {

using SkillOverrides = std::map<std::string, bool>;

struct SkillStoreOptions {
  // The user skills folder (need not exist). Default: "agent_skills" in the settings folder, or in the
  // documents folder when the settings folder cannot be determined.
  std::function<std::string()> userSkillsFolder;
  // The text of a bundled file by its asset path ("assets/agent_skills/…/SKILL.md"); throws when it cannot
  // be read. Default: the app's resources.
  std::function<std::string(const std::string& assetPath)> readAsset;
};

class SkillStore {
 public:
  static constexpr std::array<const char*, 6> kSystemSkillNames = {
      "fitness-progression", "longitudinal-trends", "multi-metric",
      "session-analysis",    "sleep-analysis",      "daily-activity-analysis"};

  static SkillStore& instance();
  explicit SkillStore(SkillStoreOptions options = {});

  // Reloads every skill; given overrides replace the stored ones.
  void load(const std::optional<SkillOverrides>& overrides = std::nullopt);
  bool isLoaded() const;

  std::vector<agent::AgentSkill> allSkills() const;
  std::vector<agent::AgentSkill> cachedEnabledSkills() const;
  bool isEnabled(const std::string& name) const;
  // Enabling removes the name, disabling stores false under it; answers the new overrides, which the caller
  // saves into the agent settings.
  SkillOverrides setEnabledOverride(const std::string& name, bool enabled);
  SkillOverrides overrides() const;
  // Compared trimmed and case-blind.
  std::optional<agent::AgentSkill> skillByName(const std::string& name) const;
  std::optional<agent::AgentSkill> enabledSkillByName(const std::string& name) const;

  // Created when missing.
  std::string userSkillsDirectory();
  // Writes "<sanitized name>/SKILL.md" and reloads; nothing on failure.
  std::optional<agent::AgentSkill> saveUserSkill(const std::string& body, const std::string& description,
                                                 const std::string& name, const std::string& version,
                                                 const std::string& whenToUse);
  // True when the skill's folder existed and was deleted; its disable override goes too.
  bool deleteUserSkill(const std::string& name);

  // The get_skill tool: one enabled skill's instructions.
  Json getSkillTool(const Json& arguments);

 private:
  std::vector<agent::AgentSkill> readSystemSkills() const;
  std::vector<agent::AgentSkill> readUserSkills();

  SkillStoreOptions options_;
  mutable std::mutex mutex_;
  std::vector<agent::AgentSkill> skills_;
  SkillOverrides overrides_;
  bool loaded_ = false;
  std::optional<std::string> userFolder_;
};

// Trimmed, lower case, every run of characters other than a-z and 0-9 one "-", no dash at either end.
std::string sanitizeSkillName(std::string_view name);
// The file text the app writes for a skill.
std::string serializeSkillMarkdown(const std::string& body, const std::string& description, const std::string& name,
                                   const std::string& version, const std::string& whenToUse);
// The get_skill tool over the process's store.
Json getSkillTool(const Json& arguments);

}  // namespace kestrun
