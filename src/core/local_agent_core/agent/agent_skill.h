#pragma once
// A skill: a named block of instructions the agent loads on demand, kept as a "SKILL.md" file with a small
// front matter ("name", "description", "when_to_use", "version") above a Markdown body.
#include <optional>
#include <string>
#include <string_view>

#include "core/common/enum_names.h"

namespace kestrun::agent {

enum class AgentSkillSource { system, user, imported };

struct AgentSkill {
  std::string name;
  std::string description;
  std::optional<std::string> whenToUse;
  std::optional<std::string> version;
  std::string body;
  AgentSkillSource source = AgentSkillSource::system;

  // "- **name**: description", then ", triggers: " and the when-to-use text when there is one.
  std::string indexEntry() const;
  // "AgentSkill(name, source: AgentSkillSource.user)"
  std::string toString() const;
  bool operator==(const AgentSkill&) const = default;
};

// Either a skill or the reason the file was refused, never both.
struct SkillParseResult {
  std::optional<AgentSkill> skill;
  std::optional<std::string> error;
  bool ok() const { return skill.has_value(); }
};

// Never throws on file content. `fallbackName` (the skill's folder name) serves when the front matter has
// no name.
SkillParseResult parseSkillMarkdown(std::string_view text, AgentSkillSource source,
                                    const std::optional<std::string>& fallbackName = std::nullopt);

}  // namespace kestrun::agent

namespace kestrun {
template <>
struct EnumNames<agent::AgentSkillSource> {
  static constexpr std::string_view typeName = "AgentSkillSource";
  static constexpr auto names = std::to_array<std::string_view>({"system", "user", "imported"});
};
}  // namespace kestrun
