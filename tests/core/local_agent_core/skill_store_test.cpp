// The skill store: the bundled system skills, user skills replacing them in place, the enable overrides,
// the file form the app writes, saving and deleting, and the get_skill tool.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "core/features/agent/local/skills/skill_store.h"
#include "support/log_capture.h"

namespace kestrun {
namespace {

namespace fs = std::filesystem;

class SkillStoreFiles : public ::testing::Test {
 protected:
  std::string folder() const { return dir_.path().toStdString() + "/settings/agent_skills"; }
  SkillStore makeStore() {
    return SkillStore(SkillStoreOptions{[this] { return folder(); }, nullptr});
  }
  void writeUserSkill(const std::string& folderName, const std::string& text) {
    fs::create_directories(fs::path(folder()) / folderName);
    std::ofstream(fs::path(folder()) / folderName / "SKILL.md") << text;
  }
  static std::vector<std::string> names(const std::vector<agent::AgentSkill>& skills) {
    std::vector<std::string> out;
    for (const auto& s : skills) out.push_back(s.name);
    return out;
  }

  QTemporaryDir dir_;
};


TEST(SkillStore, SanitizesNames) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  Sleep Coach! ", "sleep-coach"}, {"HRV & Recovery (2nd)", "hrv-recovery-2nd"},
      {"already-clean", "already-clean"}, {"--Ääkköset--", "kk-set"}, {"!!!", ""}, {"a__b", "a-b"}};
  for (const auto& [name, folder] : cases) EXPECT_EQ(sanitizeSkillName(name), folder) << name;
}

TEST(SkillStore, SerializesTheFileForm) {
  EXPECT_EQ(serializeSkillMarkdown("  Body text \n", "Tempo: weekly", "tempo", "", ""),
            "---\nname: tempo\ndescription: \"Tempo: weekly\"\n---\n\nBody text\n");
  EXPECT_EQ(serializeSkillMarkdown("B", " Plain ", "n", "2", "say \"when\""),
            "---\nname: n\ndescription: Plain\nwhen_to_use: \"say \\\"when\\\"\"\nversion: 2\n---\n\nB\n");
}

TEST_F(SkillStoreFiles, LoadsTheSixBundledSkills) {
  testing::LogCapture log;
  SkillStore store = makeStore();
  store.load();
  EXPECT_EQ(names(store.allSkills()),
            (std::vector<std::string>{"fitness-progression", "longitudinal-trends", "multi-metric", "session-analysis",
                                      "sleep-analysis", "daily-activity-analysis"}));
  for (const auto& skill : store.allSkills()) {
    EXPECT_EQ(skill.source, agent::AgentSkillSource::system);
    EXPECT_TRUE(skill.whenToUse) << skill.name;
    EXPECT_GT(skill.body.size(), 200u) << skill.name;
  }
  EXPECT_FALSE(log.contains("Skipping bundled skill"));
}

TEST_F(SkillStoreFiles, AUserSkillReplacesTheSystemSkillInPlace) {
  testing::LogCapture log;
  writeUserSkill("sleep-analysis", "---\nname: sleep-analysis\ndescription: My own sleep rules\n---\nUse 8 h.");
  writeUserSkill("intervals", "---\nname: intervals\ndescription: Interval sessions\n---\nCount the reps.");
  writeUserSkill("broken", "---\nname: broken\n---\n   ");
  fs::create_directories(fs::path(folder()) / "empty-folder");
  SkillStore store = makeStore();
  store.load();
  const auto skills = store.allSkills();
  ASSERT_EQ(skills.size(), 7u);
  EXPECT_EQ(skills[4].name, "sleep-analysis");
  EXPECT_EQ(skills[4].source, agent::AgentSkillSource::user);
  EXPECT_EQ(skills[4].description, "My own sleep rules");
  EXPECT_EQ(skills[6].name, "intervals");
  EXPECT_TRUE(log.contains("Skipping user skill broken: "));
  EXPECT_EQ(store.skillByName("  SLEEP-ANALYSIS ")->description, "My own sleep rules");
  EXPECT_FALSE(store.skillByName("sleep"));
}

TEST_F(SkillStoreFiles, OverridesSwitchSkillsOff) {
  SkillStore store = makeStore();
  store.load(SkillOverrides{{"multi-metric", false}});
  EXPECT_FALSE(store.isEnabled("multi-metric"));
  EXPECT_EQ(store.cachedEnabledSkills().size(), 5u);
  EXPECT_TRUE(store.skillByName("multi-metric"));
  EXPECT_FALSE(store.enabledSkillByName("multi-metric"));

  EXPECT_EQ(store.setEnabledOverride("sleep-analysis", false),
            (SkillOverrides{{"multi-metric", false}, {"sleep-analysis", false}}));
  EXPECT_EQ(store.setEnabledOverride("sleep-analysis", true), (SkillOverrides{{"multi-metric", false}}));
  EXPECT_EQ(store.setEnabledOverride("multi-metric", true), SkillOverrides{});
  store.load();  // keeps the stored overrides
  EXPECT_EQ(store.cachedEnabledSkills().size(), 6u);
}

TEST_F(SkillStoreFiles, SavesAndDeletesUserSkills) {
  SkillStore store = makeStore();
  store.load();
  const auto saved = store.saveUserSkill("Warm up for 15 minutes.", "Race-day routine", "Sleep Coach", "", "race day");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->name, "sleep-coach");
  EXPECT_EQ(saved->whenToUse, "race day");
  EXPECT_TRUE(fs::exists(fs::path(folder()) / "sleep-coach" / "SKILL.md"));
  EXPECT_EQ(store.allSkills().back().name, "sleep-coach");

  store.setEnabledOverride("sleep-coach", false);
  EXPECT_TRUE(store.deleteUserSkill("Sleep Coach"));
  EXPECT_FALSE(fs::exists(fs::path(folder()) / "sleep-coach"));
  EXPECT_EQ(store.overrides(), SkillOverrides{});
  EXPECT_FALSE(store.skillByName("sleep-coach"));
  EXPECT_FALSE(store.deleteUserSkill("sleep-coach"));

  // A name without letters or digits names no folder: the skills folder itself stays.
  EXPECT_FALSE(store.saveUserSkill("b", "d", "!!!", "", ""));
  EXPECT_FALSE(store.deleteUserSkill("!!!"));
  EXPECT_TRUE(fs::exists(folder()));
}

TEST_F(SkillStoreFiles, GetSkillTool) {
  SkillStore store = makeStore();
  store.load(SkillOverrides{{"multi-metric", false}});
  EXPECT_EQ(store.getSkillTool(Json{{"name", "  "}}), (Json{{"success", false}, {"error", "'name' is required."}}));
  EXPECT_EQ(store.getSkillTool(Json::object())["error"], "'name' is required.");
  EXPECT_EQ(store.getSkillTool(Json{{"name", "multi-metric"}})["error"],
            "No enabled skill named 'multi-metric'. Use a name listed under <available_skills> in the system prompt.");
  const Json found = store.getSkillTool(Json{{"name", " Sleep-Analysis "}});
  EXPECT_EQ(found["success"], true);
  EXPECT_EQ(found["name"], "sleep-analysis");
  EXPECT_EQ(found["instructions"], store.skillByName("sleep-analysis")->body);
}

}  // namespace
}  // namespace kestrun
