#include "core/features/agent/local/skills/skill_store.h"

#include <nlohmann/json.hpp>

#include <QFile>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/common/json_text.h"
#include "core/common/text.h"
#include "core/common/ordered_map.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/app_directory.h"
#include "core/settings/preferences.h"

namespace kestrun {
namespace fs = std::filesystem;
namespace {

std::string lowerTrimmed(std::string_view text) {
  std::string out = trimmed(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string defaultUserSkillsFolder() {
  std::string base = getKestrunSettingsDirectory();
  if (base.empty()) base = documentsDirectory();
  return (fs::path(base) / "agent_skills").string();
}

std::string readResourceText(const std::string& assetPath) {
  QFile file(QString::fromStdString(":/" + assetPath));
  if (!file.open(QIODevice::ReadOnly)) throw StateError("Unable to load asset: " + assetPath);
  return file.readAll().toStdString();
}

std::string readFileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw StateError("Cannot open " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Trimmed; quoted when it holds a colon or a quote, inner double quotes escaped.
std::string escapeYaml(const std::string& value) {
  std::string text = trimmed(value);
  if (text.find_first_of(":\"'") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

SkillStore& SkillStore::instance() {
  static SkillStore store;
  return store;
}

SkillStore::SkillStore(SkillStoreOptions options) : options_(std::move(options)) {
  if (!options_.userSkillsFolder) options_.userSkillsFolder = defaultUserSkillsFolder;
  if (!options_.readAsset) options_.readAsset = readResourceText;
}

std::vector<agent::AgentSkill> SkillStore::readSystemSkills() const {
  std::vector<agent::AgentSkill> skills;
  for (const char* name : kSystemSkillNames) {
    const std::string path = std::string("assets/agent_skills/") + name + "/SKILL.md";
    try {
      const auto parsed = agent::parseSkillMarkdown(options_.readAsset(path), agent::AgentSkillSource::system, name);
      if (parsed.ok())
        skills.push_back(*parsed.skill);
      else
        getLogger().warning("Skipping bundled skill " + std::string(name) + ": " + *parsed.error);
    } catch (const std::exception& e) {
      getLogger().error("Failed to read bundled skill " + path, e.what());
    }
  }
  return skills;
}

std::vector<agent::AgentSkill> SkillStore::readUserSkills() {
  std::vector<agent::AgentSkill> skills;
  const fs::path folder = userSkillsDirectory();
  if (!fs::exists(folder)) return skills;
  try {
    for (const auto& entry : fs::directory_iterator(folder)) {
      const fs::path file = entry.path() / "SKILL.md";
      if (!entry.is_directory() || !fs::is_regular_file(file)) continue;
      const std::string baseName = entry.path().filename().string();
      try {
        const auto parsed = agent::parseSkillMarkdown(readFileText(file), agent::AgentSkillSource::user, baseName);
        if (parsed.ok())
          skills.push_back(*parsed.skill);
        else
          getLogger().warning("Skipping user skill " + baseName + ": " + *parsed.error);
      } catch (const std::exception& e) {
        getLogger().error("Failed to read user skill " + entry.path().string(), e.what());
      }
    }
  } catch (const std::exception& e) {
    getLogger().error("Failed to enumerate user skills", e.what());
  }
  return skills;
}

void SkillStore::load(const std::optional<SkillOverrides>& overrides) {
  if (overrides) {
    std::lock_guard lock(mutex_);
    overrides_ = *overrides;
  }
  try {
    InsertionOrderedMap<agent::AgentSkill> merged;
    for (auto& skill : readSystemSkills()) merged.set(skill.name, skill);
    for (auto& skill : readUserSkills()) merged.set(skill.name, skill);
    std::vector<agent::AgentSkill> skills;
    for (const auto& [name, skill] : merged) skills.push_back(skill);
    std::lock_guard lock(mutex_);
    skills_ = std::move(skills);
    loaded_ = true;
  } catch (const std::exception& e) {
    getLogger().error("SkillStore load failed", e.what());
    std::lock_guard lock(mutex_);
    skills_.clear();
  }
}

bool SkillStore::isLoaded() const {
  std::lock_guard lock(mutex_);
  return loaded_;
}

std::vector<agent::AgentSkill> SkillStore::allSkills() const {
  std::lock_guard lock(mutex_);
  return skills_;
}

std::vector<agent::AgentSkill> SkillStore::cachedEnabledSkills() const {
  std::lock_guard lock(mutex_);
  std::vector<agent::AgentSkill> enabled;
  for (const auto& skill : skills_) {
    const auto it = overrides_.find(skill.name);
    if (it == overrides_.end() || it->second) enabled.push_back(skill);
  }
  return enabled;
}

bool SkillStore::isEnabled(const std::string& name) const {
  std::lock_guard lock(mutex_);
  const auto it = overrides_.find(name);
  return it == overrides_.end() || it->second;
}

SkillOverrides SkillStore::setEnabledOverride(const std::string& name, bool enabled) {
  std::lock_guard lock(mutex_);
  if (enabled)
    overrides_.erase(name);
  else
    overrides_[name] = false;
  return overrides_;
}

SkillOverrides SkillStore::overrides() const {
  std::lock_guard lock(mutex_);
  return overrides_;
}

std::optional<agent::AgentSkill> SkillStore::skillByName(const std::string& name) const {
  const std::string wanted = lowerTrimmed(name);
  std::lock_guard lock(mutex_);
  for (const auto& skill : skills_) {
    std::string lower = skill.name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == wanted) return skill;
  }
  return std::nullopt;
}

std::optional<agent::AgentSkill> SkillStore::enabledSkillByName(const std::string& name) const {
  auto skill = skillByName(name);
  if (!skill || !isEnabled(skill->name)) return std::nullopt;
  return skill;
}

std::string SkillStore::userSkillsDirectory() {
  std::string folder;
  {
    std::lock_guard lock(mutex_);
    if (!userFolder_) userFolder_ = options_.userSkillsFolder();
    folder = *userFolder_;
  }
  fs::create_directories(folder);
  return folder;
}

std::optional<agent::AgentSkill> SkillStore::saveUserSkill(const std::string& body, const std::string& description,
                                                           const std::string& name, const std::string& version,
                                                           const std::string& whenToUse) {
  try {
    const std::string folderName = sanitizeSkillName(name);
    if (folderName.empty()) throw ArgumentError("The skill name has no letters or digits");
    const fs::path folder = fs::path(userSkillsDirectory()) / folderName;
    fs::create_directories(folder);
    {
      std::ofstream out(folder / "SKILL.md", std::ios::binary | std::ios::trunc);
      out << serializeSkillMarkdown(body, description, folderName, version, whenToUse);
      if (!out.flush()) throw StateError("Cannot write " + (folder / "SKILL.md").string());
    }
    load();
    return skillByName(folderName);
  } catch (const std::exception& e) {
    getLogger().error("saveUserSkill failed", e.what());
    return std::nullopt;
  }
}

bool SkillStore::deleteUserSkill(const std::string& name) {
  try {
    const std::string folderName = sanitizeSkillName(name);
    if (folderName.empty()) return false;  // would name the skills folder itself
    const fs::path folder = fs::path(userSkillsDirectory()) / folderName;
    if (!fs::exists(folder)) return false;
    fs::remove_all(folder);
    {
      std::lock_guard lock(mutex_);
      overrides_.erase(folderName);
    }
    load();
    return true;
  } catch (const std::exception& e) {
    getLogger().error("deleteUserSkill failed", e.what());
    return false;
  }
}

Json SkillStore::getSkillTool(const Json& arguments) {
  try {
    std::string name;
    if (arguments.is_object())
      if (auto it = arguments.find("name"); it != arguments.end() && !it->is_null())
        name = trimmed(it->is_string() ? it->get<std::string>() : valueToText(*it));
    if (name.empty()) return Json{{"success", false}, {"error", "'name' is required."}};
    const auto skill = enabledSkillByName(name);
    if (!skill)
      return Json{{"success", false},
                  {"error", "No enabled skill named '" + name +
                                "'. Use a name listed under <available_skills> in the system prompt."}};
    getLogger().debug("[get_skill] loaded skill: " + skill->name);
    return Json{{"success", true},
                {"name", skill->name},
                {"description", skill->description},
                {"instructions", skill->body}};
  } catch (const std::exception& e) {
    getLogger().error("get_skill failed", e.what());
    return Json{{"success", false}, {"error", e.what()}};
  }
}

std::string sanitizeSkillName(std::string_view name) {
  const std::string lower = lowerTrimmed(name);
  std::string out;
  bool inRun = false;
  for (char c : lower) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out += c;
      inRun = false;
    } else if (!inRun) {
      out += '-';
      inRun = true;
    }
  }
  const size_t first = out.find_first_not_of('-');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of('-') - first + 1);
}

std::string serializeSkillMarkdown(const std::string& body, const std::string& description, const std::string& name,
                                   const std::string& version, const std::string& whenToUse) {
  std::string out = "---\nname: " + name + "\ndescription: " + escapeYaml(description) + "\n";
  if (!whenToUse.empty()) out += "when_to_use: " + escapeYaml(whenToUse) + "\n";
  if (!version.empty()) out += "version: " + escapeYaml(version) + "\n";
  return out + "---\n\n" + trimmed(body) + "\n";
}

Json getSkillTool(const Json& arguments) { return SkillStore::instance().getSkillTool(arguments); }

}  // namespace kestrun
