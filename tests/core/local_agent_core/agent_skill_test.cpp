#include <gtest/gtest.h>

#include "core/local_agent_core/agent/agent_skill.h"

namespace kestrun::agent {
namespace {

TEST(SkillMarkdown, FrontMatterKeysAndBody) {
  const auto parsed = parseSkillMarkdown(
      "---\r\nname: sleep-coach\r\ndescription: 'Weekly review'\r\nwhen_to_use: \"asks about \\\"sleep\\\"\"\r\n"
      "  version : 2 \r\nauthor: me\r\n---\r\n\r\n# Steps\r\nLoad the last week.\r\n",
      AgentSkillSource::user);
  ASSERT_TRUE(parsed.ok()) << parsed.error.value_or("");
  const AgentSkill& skill = *parsed.skill;
  EXPECT_EQ(skill.name, "sleep-coach");
  EXPECT_EQ(skill.description, "Weekly review");
  EXPECT_EQ(skill.whenToUse, "asks about \"sleep\"");
  EXPECT_EQ(skill.version, "2");
  EXPECT_EQ(skill.body, "# Steps\nLoad the last week.");
  EXPECT_EQ(skill.source, AgentSkillSource::user);
  EXPECT_EQ(skill.indexEntry(), "- **sleep-coach**: Weekly review, triggers: asks about \"sleep\"");
  EXPECT_EQ(skill.toString(), "AgentSkill(sleep-coach, source: AgentSkillSource.user)");
  EXPECT_FALSE(parsed.error);
}

TEST(SkillMarkdown, EdgeCasesOfTheFormat) {
  struct Case {
    const char* name;
    const char* text;
    std::optional<std::string> fallback;
    std::function<void(const SkillParseResult&)> check;
  };
  const std::vector<Case> cases = {
      {"no front matter: name from the folder, description from the first plain line",
       "# Sleep coach\nHelps with sleep questions.\nMore.", "sleep_coach",
       [](const SkillParseResult& r) {
         ASSERT_TRUE(r.ok());
         EXPECT_EQ(r.skill->name, "sleep_coach");
         EXPECT_EQ(r.skill->description, "Helps with sleep questions.");
         EXPECT_EQ(r.skill->body, "# Sleep coach\nHelps with sleep questions.\nMore.");
         EXPECT_EQ(r.skill->indexEntry(), "- **sleep_coach**: Helps with sleep questions.");
       }},
      {"an unclosed front matter is body", "---\nname: x\ndescription: y\nBody", "folder",
       [](const SkillParseResult& r) {
         ASSERT_TRUE(r.ok());
         EXPECT_EQ(r.skill->name, "folder");
         EXPECT_EQ(r.skill->description, "---");
         EXPECT_EQ(r.skill->body, "---\nname: x\ndescription: y\nBody");
       }},
      {"a lone quote stays", "---\nname: q\ndescription: '\n---\nBody", std::nullopt,
       [](const SkillParseResult& r) {
         ASSERT_TRUE(r.ok());
         EXPECT_EQ(r.skill->description, "'");
       }},
      {"an empty name falls back; odd key lines are ignored", "---\nname:\n: x\nno colon\ndescription: d\n---\nBody",
       " named ", [](const SkillParseResult& r) {
         ASSERT_TRUE(r.ok());
         EXPECT_EQ(r.skill->name, "named");
         EXPECT_FALSE(r.skill->whenToUse);
         EXPECT_FALSE(r.skill->version);
       }},
      {"a repeated key takes the last value", "---\nname: a\nname: b\ndescription: d\n---\nBody", std::nullopt,
       [](const SkillParseResult& r) { EXPECT_EQ(r.skill->name, "b"); }},
      {"no name anywhere", "---\ndescription: d\n---\nBody", std::nullopt,
       [](const SkillParseResult& r) {
         EXPECT_FALSE(r.skill);
         EXPECT_EQ(r.error, "Skill is missing a \"name\" (frontmatter or directory name).");
       }},
      {"no description anywhere", "---\nname: n\n---\n# Only a heading", std::nullopt,
       [](const SkillParseResult& r) { EXPECT_EQ(r.error, "Skill \"n\" is missing a \"description\"."); }},
      {"an empty body", "---\nname: n\ndescription: d\n---\n  \n\t\n", std::nullopt,
       [](const SkillParseResult& r) { EXPECT_EQ(r.error, "Skill \"n\" has an empty body."); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(parseSkillMarkdown(c.text, AgentSkillSource::system, c.fallback));
  }
}

}  // namespace
}  // namespace kestrun::agent
