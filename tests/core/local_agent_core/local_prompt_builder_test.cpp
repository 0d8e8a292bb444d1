#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/common/text.h"
#include "core/kernel/clock.h"
#include "core/local_agent_core/agent/local_prompt_builder.h"
#include "core/local_agent_core/config/agent_config.h"
#include "core/local_agent_core/prompts/built_in_prompts.h"

namespace kestrun::agent {
namespace {

namespace prompts = built_in_prompts;
using Names = std::vector<std::string>;

// Monday 5 January 2026, in the morning.
std::shared_ptr<const Clock> monday() { return std::make_shared<FakeClock>(DateTime::local(2026, 1, 5, 9, 30)); }

const std::string kDate =
    "## Current date\nToday is Monday, 2026-01-05. All dates are in the user's local timezone.\n"
    "- \"last week\" means the 7 days ending today. \"this month\" means from the 1st of the current month to today.";

std::vector<PromptToolInfo> tools(std::initializer_list<const char*> names) {
  std::vector<PromptToolInfo> out;
  for (const char* name : names) out.push_back({name, std::string(name) == "metric_query" ? "dateRange" : ""});
  return out;
}


std::shared_ptr<const AgentConfig> configWith(const char* patch) {
  Json document = AgentConfig::defaults().toJson();
  document.merge_patch(Json::parse(patch));
  return std::make_shared<const AgentConfig>(AgentConfig::fromJson(document));
}

TEST(PromptBuilder, WithoutToolsOnlyTheUserSectionsAndTheDate) {
  const LocalPromptBuilder builder(nullptr, std::nullopt, nullptr, "", monday());
  const auto plain = builder.buildPrompt(std::nullopt, false, 16384, std::nullopt, {}, "hello");
  EXPECT_EQ(plain.prompt, prompts::core(PromptWording::builder) + "\n\n" + kDate);
  EXPECT_EQ(plain.metadata.modules, (Names{"core_behavior", "current_date"}));
  EXPECT_TRUE(plain.metadata.tools.empty());
  EXPECT_TRUE(plain.metadata.metricReference.empty());
  EXPECT_FALSE(plain.metadata.intentRules);
  EXPECT_EQ(plain.metadata.chars, utf16Length(plain.prompt));
  EXPECT_EQ(plain.metadata.estTokens, (plain.metadata.chars + 3) / 4);
  EXPECT_FALSE(plain.metadata.trimmed);

  const LocalPromptBuilder withPreferences(nullptr, std::nullopt, nullptr, "  Use km & <b>metric</b> units > miles \n",
                                           monday());
  const auto full = withPreferences.buildPrompt(Names{"garmin", "oura"}, true, 16384, Names{"running", "cycling"}, {},
                                                "chart it");
  EXPECT_EQ(full.prompt, prompts::core(PromptWording::builder) +
                             "\n\n## User preferences\nThe user provided these preferences for every AI request. Follow "
                             "them when relevant unless they conflict with higher-priority instructions.\n"
                             "<user_preferences>\nUse km &amp; &lt;b&gt;metric&lt;/b&gt; units &gt; miles\n"
                             "</user_preferences>\n\n" +
                             prompts::attachedWidget() + "\n\n" + kDate +
                             "\n\n## Active data sources\ngarmin, oura\n\n## User sport types\nrunning, cycling");
  EXPECT_EQ(full.metadata.modules, (Names{"core_behavior", "user_preferences", "widget_attachment_rules", "current_date",
                                          "active_integrations", "user_sport_types"}));
  EXPECT_FALSE(full.metadata.intentRules);  // no tools offered
  EXPECT_TRUE(full.metadata.widgetAttachment());

  const LocalPromptBuilder blank(nullptr, std::nullopt, nullptr, " \n\t", monday());
  EXPECT_FALSE(textContains(blank.buildPrompt(Names{}, false, 16384, Names{}, {}, "").prompt, "## User preferences"));
}

TEST(PromptBuilder, OfferedToolsBringTheirRulesInOrder) {
  const std::vector<AgentSkill> skills{{"sleep-coach", "Sleep help", "asks about sleep", std::nullopt, "Body",
                                        AgentSkillSource::system}};
  const LocalPromptBuilder builder(nullptr, std::nullopt, [&] { return skills; }, "", monday());
  const auto result = builder.buildPrompt(std::nullopt, false, 100000, std::nullopt,
                                          tools({"metric_query", "run_code", "todo_write", "create_tag"}),
                                          "Create a training plan template and tag it");
  EXPECT_EQ(result.metadata.modules,
            (Names{"core_behavior", "tool_calling", "metric_reference", "available_tools", "query_rules",
                   "widget_embed_rules", "entity_embed_rules", "agent_skills", "request_specific_rules",
                   "run_code_guide", "run_code_training_addon", "run_code_tag_addon", "planning", "current_date"}));
  EXPECT_EQ(result.metadata.intentRules, Names{"training_management"});
  EXPECT_EQ(result.metadata.tools, (Names{"metric_query", "run_code", "todo_write", "create_tag"}));
  EXPECT_EQ(result.metadata.metricReference, prompts::metricKeys());

  const std::string toolContext =
      "## Available tools\nYou have access to these tools for this request:\n- metric_query (dateRange)\n- run_code\n"
      "- todo_write\n- create_tag\n\n" + prompts::toolContextClosing();
  const std::string expected =
      prompts::core(PromptWording::builder) + "\n\n" + prompts::toolCalling() + "\n\n" + toolContext + "\n\n" +
      prompts::queryRules(PromptWording::builder) + "\n\n" + prompts::widgetEmbed() + "\n\n" + prompts::entityEmbed() +
      "\n\n## Skills\nSkills provide specialized instructions for specific task types. If a request matches a skill "
      "below, call `get_skill` with its name to load the full instructions BEFORE answering, the body is not included "
      "here, only this index.\n\n<available_skills>\n- **sleep-coach**: Sleep help, triggers: asks about sleep\n"
      "</available_skills>\n\n## Request-specific rules\n" +
      *prompts::intentRules(PromptWording::builder).find("training_management") + "\n\n" +
      prompts::runCodeGuide(PromptWording::builder) + "\n\n" + prompts::runCodeTrainingAddOn() + "\n\n" +
      prompts::runCodeTagAddOn() + "\n\n" + prompts::planning() + "\n\n" + kDate;
  EXPECT_EQ(result.prompt, expected);
  EXPECT_EQ(result.metadata.debugString(),
            "modules=[core_behavior, tool_calling, metric_reference, available_tools, query_rules, widget_embed_rules, "
            "entity_embed_rules, agent_skills, request_specific_rules, run_code_guide, run_code_training_addon, "
            "run_code_tag_addon, planning, current_date], tools=[metric_query, run_code, todo_write, create_tag], "
            "metricReference=[" + [] {
              std::string keys;
              for (const auto& k : prompts::metricKeys()) keys += (keys.empty() ? "" : ", ") + k;
              return keys;
            }() + "], intentRules=[training_management], chars=" + std::to_string(result.metadata.chars) +
                ", estTokens=" + std::to_string(result.metadata.estTokens) + ", tokenBudget=100000");
}

TEST(PromptBuilder, ModulesComeFromTheConfigurationWhenItHasThem) {
  const auto config = configWith(R"({"promptModules":{"core":{"minimal":"CORE"},"planning":"","metricKeys":["a.b"],
      "intent_rules":{"visualization":null,"training_management":null,"schedule_management":null,"analysis":"- ANALYSIS: served"}}})");
  const LocalPromptBuilder builder(config, std::nullopt, nullptr, "", monday());
  const auto result = builder.buildPrompt(std::nullopt, false, 100000, std::nullopt, tools({"metric_query", "todo_write"}),
                                          "show a chart of my sleep and calculate the average");
  EXPECT_EQ(result.prompt.rfind("CORE\n\n", 0), 0u);
  // The served table lacks "visualization": the built-in rule fills in; "analysis" is the served one.
  EXPECT_TRUE(textContains(result.prompt, "## Request-specific rules\n" +
                                     *prompts::intentRules(PromptWording::builder).find("visualization") +
                                     "\n- ANALYSIS: served"));
  EXPECT_EQ(result.metadata.intentRules, (Names{"visualization", "analysis"}));
  EXPECT_TRUE(textContains(result.prompt, prompts::planning()));  // an empty served planning text is not configured
  EXPECT_TRUE(textContains(result.prompt, prompts::queryRules(PromptWording::config)));
  EXPECT_EQ(result.metadata.metricReference, Names{"a.b"});

  // The builder's own keys win, even empty ones.
  EXPECT_TRUE(LocalPromptBuilder(config, Names{}, nullptr, "", monday())
                  .buildPrompt(std::nullopt, false, 100000, std::nullopt, tools({"metric_query"}), "")
                  .metadata.metricReference.empty());
}

TEST(PromptBuilder, IntentRulesFollowTheModuleMapWhenOneIsServed) {
  const auto mapped = configWith(R"({"tools":{"moduleMap":{"metric_query":"analysis","schedule_training_session":"schedule","create_tag":"tags"}}})");
  struct Case {
    const char* name;
    std::shared_ptr<const AgentConfig> config;
    std::vector<PromptToolInfo> offered;
    const char* text;
    std::optional<Names> kinds;
  };
  const std::vector<Case> cases = {
      {"keywords without a module map", nullptr, tools({"list_tags"}),
       "Schedule a workout plan from my template and compute a correlation",
       Names{"training_management", "schedule_management", "analysis"}},
      {"a visualization request comes first", nullptr, tools({"list_tags"}), "plot my calendar",
       Names{"visualization", "schedule_management"}},
      {"blank text detects nothing", nullptr, tools({"list_tags"}), "  ", std::nullopt},
      {"module map: words do not count", mapped, tools({"list_tags"}), "calculate my average", std::nullopt},
      {"module map: offered tools count", mapped, tools({"create_tag", "schedule_training_session", "metric_query"}),
       "calculate my average", Names{"schedule_management", "analysis"}},
      {"module map: a graph is still a visualization", mapped, tools({"metric_query"}), "graph it",
       Names{"analysis", "visualization"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result =
        LocalPromptBuilder(c.config, std::nullopt, nullptr, "", monday()).buildPrompt(std::nullopt, false, 100000, std::nullopt, c.offered, c.text);
    EXPECT_EQ(result.metadata.intentRules, c.kinds);
    EXPECT_EQ(textContains(result.prompt, "## Request-specific rules"), c.kinds.has_value());
  }
}

TEST(PromptBuilder, TheTagAddOnFollowsTheLettersTagAnywhere) {
  const LocalPromptBuilder builder(nullptr, std::nullopt, nullptr, "", monday());
  const auto vintage = builder.buildPrompt(std::nullopt, false, 100000, std::nullopt, tools({"run_code"}), "my vintage bike");
  EXPECT_TRUE(textContains(vintage.prompt, prompts::runCodeTagAddOn()));
  const auto plain = builder.buildPrompt(std::nullopt, false, 100000, std::nullopt, tools({"run_code"}), "my bike");
  EXPECT_FALSE(textContains(plain.prompt, prompts::runCodeTagAddOn()));
  EXPECT_FALSE(textContains(plain.prompt, prompts::runCodeTrainingAddOn()));
}

TEST(PromptBuilder, OverTheBudgetThreeSectionsAreDroppedInOrder) {
  // Long preferences make a prompt of about 70,000 characters.
  const LocalPromptBuilder builder(nullptr, std::nullopt, nullptr, std::string(55'000, 'p'), monday());
  const Names sources{"garmin", "polar"};
  const Names sports{"running"};
  const auto untrimmed = builder.buildPrompt(sources, false, 1'000'000, sports, tools({"metric_query", "run_code"}), "");
  ASSERT_GT(untrimmed.metadata.chars, 65'000u);
  ASSERT_LT(untrimmed.metadata.chars, 75'000u);
  EXPECT_FALSE(untrimmed.metadata.trimmed);

  const auto trimmed = builder.buildPrompt(sources, false, 16384, sports, tools({"metric_query", "run_code"}), "");
  EXPECT_TRUE(trimmed.metadata.trimmed);
  EXPECT_EQ(trimmed.metadata.trimmedSections, (Names{"active_integrations", "user_sport_types", "metric_reference"}));
  EXPECT_GT(trimmed.metadata.estTokens, 16384u - 500u);  // still over, returned as far as it went
  EXPECT_FALSE(textContains(trimmed.prompt, "## Active data sources"));
  EXPECT_FALSE(textContains(trimmed.prompt, "## Metric reference"));
  EXPECT_FALSE(textContains(trimmed.prompt, "- Body: body.weight"));
  // The other level-2 headings of the tool-calling text stay, and modules still list the whole assembly.
  EXPECT_TRUE(textContains(trimmed.prompt, "\n## dateRange (CRITICAL, match the user's time words!)\n"));
  EXPECT_TRUE(textContains(trimmed.prompt, "## Current date\n"));
  EXPECT_EQ(trimmed.metadata.modules.back(), "user_sport_types");
  EXPECT_TRUE(textContains(trimmed.metadata.debugString(), "trimmed=[active_integrations, user_sport_types, metric_reference]"));

  // Exactly at the allowed size nothing is dropped; one token less drops the data sources first.
  const int fits = static_cast<int>(untrimmed.metadata.estTokens) + 500;
  const auto atLimit = builder.buildPrompt(sources, false, fits, sports, tools({"metric_query", "run_code"}), "");
  EXPECT_FALSE(atLimit.metadata.trimmed);
  EXPECT_EQ(atLimit.prompt, untrimmed.prompt);
  const auto justOver = builder.buildPrompt(sources, false, fits - 1, sports, tools({"metric_query", "run_code"}), "");
  EXPECT_EQ(justOver.metadata.trimmedSections, Names{"active_integrations"});
}

}  // namespace
}  // namespace kestrun::agent
