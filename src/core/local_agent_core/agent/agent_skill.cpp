#include "core/local_agent_core/agent/agent_skill.h"

#include <map>
#include <vector>

#include "core/common/text.h"

namespace kestrun::agent {
namespace {

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

std::string joinLines(const std::vector<std::string_view>& lines, size_t from) {
  std::string out;
  for (size_t i = from; i < lines.size(); ++i) {
    if (i > from) out += '\n';
    out += lines[i];
  }
  return out;
}

// One pair of matching quotes is removed; inside double quotes \" stands for a quote. Empty means absent.
std::optional<std::string> unquoted(std::string value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    const bool doubleQuoted = value.front() == '"';
    value = trimmed(std::string_view(value).substr(1, value.size() - 2));
    if (doubleQuoted)
      for (size_t at = value.find("\\\""); at != std::string::npos; at = value.find("\\\"", at + 1)) value.erase(at, 1);
  }
  if (value.empty()) return std::nullopt;
  return value;
}

struct SplitSkill {
  std::map<std::string, std::string> keys;  // only values that are present
  std::string body;
};

SplitSkill split(std::string_view text) {
  const auto lines = splitLines(text);
  SplitSkill out;
  size_t closing = 0;
  if (trimmed(lines[0]) == "---")
    for (size_t i = 1; i < lines.size() && closing == 0; ++i)
      if (trimmed(lines[i]) == "---") closing = i;
  if (closing == 0) {
    out.body = trimmed(joinLines(lines, 0));
    return out;
  }
  for (size_t i = 1; i < closing; ++i) {
    const size_t colon = lines[i].find(':');
    if (colon == std::string_view::npos) continue;
    const std::string key = trimmed(lines[i].substr(0, colon));
    if (key.empty()) continue;
    if (auto value = unquoted(trimmed(lines[i].substr(colon + 1))))
      out.keys[key] = *value;
    else
      out.keys.erase(key);
  }
  out.body = trimmed(joinLines(lines, closing + 1));
  return out;
}

std::optional<std::string> key(const SplitSkill& skill, const char* name) {
  const auto it = skill.keys.find(name);
  return it == skill.keys.end() ? std::nullopt : std::optional<std::string>(it->second);
}

SkillParseResult failure(std::string text) { return SkillParseResult{std::nullopt, std::move(text)}; }

}  // namespace

std::string AgentSkill::indexEntry() const {
  std::string out = "- **" + name + "**: " + description;
  if (whenToUse && !whenToUse->empty()) out += ", triggers: " + *whenToUse;
  return out;
}

std::string AgentSkill::toString() const { return "AgentSkill(" + name + ", source: " + enumToString(source) + ")"; }

SkillParseResult parseSkillMarkdown(std::string_view text, AgentSkillSource source,
                                    const std::optional<std::string>& fallbackName) {
  const SplitSkill parts = split(text);
  std::string name = key(parts, "name").value_or(fallbackName ? trimmed(*fallbackName) : std::string());
  if (name.empty()) return failure("Skill is missing a \"name\" (frontmatter or directory name).");
  std::optional<std::string> description = key(parts, "description");
  if (!description)
    for (std::string_view line : splitLines(parts.body)) {
      const std::string candidate = trimmed(line);
      if (!candidate.empty() && candidate.front() != '#') {
        description = candidate;
        break;
      }
    }
  if (!description || description->empty()) return failure("Skill \"" + name + "\" is missing a \"description\".");
  if (parts.body.empty()) return failure("Skill \"" + name + "\" has an empty body.");
  return SkillParseResult{AgentSkill{std::move(name), std::move(*description), key(parts, "when_to_use"),
                                     key(parts, "version"), parts.body, source},
                          std::nullopt};
}

}  // namespace kestrun::agent
