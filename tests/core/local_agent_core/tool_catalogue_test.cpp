#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/local_agent_core/config/agent_config.h"
#include "core/local_agent_core/config/agent_config_service.h"
#include "core/local_agent_core/local_agent_logger.h"
#include "core/local_agent_core/tools/local_tool_registry.h"
#include "core/local_agent_core/tools/tool_aliases.h"
#include "support/fake_agent_tool_host.h"

namespace kestrun::agent {
namespace {

using Names = std::vector<std::string>;

using AppToolHost = test::FakeAgentToolHost;

Names namesOf(const std::vector<MCPTool>& tools) {
  Names names;
  for (const auto& tool : tools) names.push_back(tool.name);
  return names;
}

// The process service with the configuration installed as Kestrun Cloud would serve it.
class ToolCatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service().resetForTesting();
    service().initialize(nullptr, nullptr, nullptr);  // installations reset the registry's cache
    setLocalAgentLogFunction([this](LocalAgentLogLevel level, const std::string& message, const auto&, const auto&) {
      if (level == LocalAgentLogLevel::warning) warnings_.push_back(message);
    });
  }
  void TearDown() override {
    setLocalAgentLogFunction(nullptr);
    service().resetForTesting();
  }
  static AgentConfigService& service() { return *AgentConfigService::instance(); }

  void serve(const char* toolsPatch) {
    Json document = AgentConfig::defaults().toJson();
    document["version"] = "served";
    document["tools"].merge_patch(Json::parse(toolsPatch));
    service().initialize(nullptr, [document](const std::string&, const auto&) { return QtFuture::makeReadyFuture(document); },
                         nullptr);
    auto fetched = service().fetchConfig();
    fetched.waitForFinished();
    ASSERT_EQ(fetched.result(), AgentConfigFetchResult::updated);
  }
  std::vector<MCPTool> modelFacing(const LocalAgentToolHost& host) {
    std::vector<MCPTool> registered;
    for (const auto& tool : *LocalToolRegistry::getAllTools())
      if (host.isToolRegistered(tool.name)) registered.push_back(tool);
    return filterModelFacingTools(registered, [](const MCPTool& t) { return t.name; });
  }

  Names warnings_;
};

const Names kBuiltInRegistry = {
    "kestrun_query", "get_users_sport_types", "list_training_templates", "create_training_template",
    "schedule_training_session", "get_training_session", "open_training_session", "open_sleep_session",
    "open_daily_activity", "get_planned_sessions", "list_scheduled_sessions", "delete_planned_session",
    "delete_training_template", "update_training_template", "update_planned_session", "show_widget",
    "create_or_update_dashboard_widget", "run_code", "get_users_metrics", "get_users_tags", "create_tag", "assign_tag",
    "untag", "get_readiness", "todo_write", "todo_read", "get_skill", "metric_query", "list_tags", "remove_tag",
    "list_metrics", "list_sport_types"};

TEST_F(ToolCatalogueTest, TheBuiltInCatalogueAddsCanonicalCopiesOfLegacyEntries) {
  for (bool configured : {false, true}) {
    SCOPED_TRACE(configured ? "built-in configuration" : "no configuration");
    if (configured) service().loadBundledDefaults();
    const auto tools = LocalToolRegistry::getAllTools();
    EXPECT_EQ(namesOf(*tools), kBuiltInRegistry);
    // A copy keeps the legacy entry's description and schema under the canonical name.
    const MCPTool& legacy = (*tools)[0];
    const MCPTool& copy = (*tools)[27];
    EXPECT_EQ(copy.description, legacy.description);
    EXPECT_EQ(copy.inputSchema, legacy.inputSchema);
    EXPECT_EQ(copy.toJson()["inputSchema"]["required"].dump(), R"(["dateRange"])");
    EXPECT_FALSE((*tools)[1].inputSchema.required);
    EXPECT_EQ((*tools)[1].toJson().dump(),
              R"({"name":"get_users_sport_types","description":"Get available sport types for the user",)"
              R"("inputSchema":{"type":"object","properties":{}}})");
  }
}

TEST_F(ToolCatalogueTest, ModelsAreOfferedTheTwentyOneRegisteredCanonicalTools) {
  service().loadBundledDefaults();
  EXPECT_EQ(namesOf(modelFacing(AppToolHost())),
            (Names{"list_training_templates", "create_training_template", "schedule_training_session",
                   "get_training_session", "get_planned_sessions", "list_scheduled_sessions", "delete_planned_session",
                   "delete_training_template", "update_training_template", "update_planned_session",
                   "create_or_update_dashboard_widget", "run_code", "create_tag", "assign_tag", "get_readiness",
                   "get_skill", "metric_query", "list_tags", "remove_tag", "list_metrics", "list_sport_types"}));
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(ToolCatalogueTest, NamesResolveThroughTheAliasMap) {
  service().loadBundledDefaults();
  const std::vector<std::pair<std::string, std::string>> canonical = {
      {"untag", "remove_tag"},          {"remove_tag", "remove_tag"},
      {"sqlite_query", "sqlite_query"}, {"kestrun_query", "metric_query"},
      {"get_users_metrics", "list_metrics"}, {"get_training_session_by_id", "get_training_session"},
      {"", ""}};
  for (const auto& [name, expected] : canonical) EXPECT_EQ(toCanonicalToolName(name), expected) << name;

  EXPECT_EQ(wrapperNamesFor("metric_query"), (Names{"metric_query", "kestrun_query"}));
  EXPECT_EQ(wrapperNamesFor("run_code"), Names{"run_code"});
  EXPECT_EQ(wrapperNamesFor("kestrun_query"), Names{"kestrun_query"});

  const std::vector<std::pair<std::string, bool>> facing = {
      {"get_users_metrics", false}, {"sqlite_query", false}, {"show_widget", false},
      {"list_metrics", true},       {"run_code", true},      {"todo_write", true}};
  for (const auto& [name, expected] : facing) EXPECT_EQ(isModelFacingTool(name), expected) << name;
  EXPECT_EQ(deprecatedToolNames(), (std::set<std::string>{"kestrun_query", "get_users_tags", "untag",
                                                          "get_training_session_by_id", "get_users_metrics",
                                                          "get_users_sport_types"}));
}

TEST_F(ToolCatalogueTest, ServedAliasesThatAreNotIdentifiersAreSkipped) {
  serve(R"({"aliases":{"metric_query":"kestrun_query","list_tags":"x(); y"}})");
  EXPECT_EQ(wrapperNamesFor("list_tags"), Names{"list_tags"});
  EXPECT_EQ(wrapperNamesFor("metric_query"), (Names{"metric_query", "kestrun_query"}));
  EXPECT_EQ(toCanonicalToolName("x(); y"), "x(); y");
  EXPECT_EQ(toolDeprecatedAliases().size(), 1u);
  // Warned once for the installed configuration, however often the map is read.
  EXPECT_EQ(warnings_.size(), 1u);
  ASSERT_FALSE(warnings_.empty());
  EXPECT_NE(warnings_[0].find("x(); y"), std::string::npos);
  // The configuration keeps the aliases as served.
  EXPECT_EQ(service().config()->tools.aliases.size(), 2u);
  // "get_users_tags" is no longer an alias, so it is a model-facing name again.
  EXPECT_TRUE(isModelFacingTool("get_users_tags"));

  const std::vector<std::pair<const char*, bool>> identifiers = {
      {"list_tags", true}, {"_x1", true}, {"A", true}, {"1abc", false}, {"", false},
      {"a-b", false},      {"a b", false}, {"ä", false}, {"a;", false}};
  for (const auto& [name, ok] : identifiers) EXPECT_EQ(isToolIdentifier(name), ok) << name;
}

TEST_F(ToolCatalogueTest, EmptyOrUnusableServedListsKeepTheBuiltInOnes) {
  serve(R"({"aliases":{"metric_query":"kestrun query","a":"1b"}})");
  EXPECT_EQ(toolDeprecatedAliases(), builtInToolAliases());
  EXPECT_EQ(warnings_.size(), 2u);

  serve(R"({"aliases":{},"hiddenTools":[]})");
  EXPECT_EQ(toolDeprecatedAliases(), builtInToolAliases());
  EXPECT_EQ(hiddenFromModelTools(), builtInHiddenTools());

  serve(R"({"hiddenTools":["run_code"],"aliases":{"list_metrics":"get_users_metrics"}})");
  EXPECT_EQ(hiddenFromModelTools(), std::set<std::string>{"run_code"});
  EXPECT_TRUE(isModelFacingTool("sqlite_query"));
  EXPECT_FALSE(isModelFacingTool("run_code"));
  EXPECT_TRUE(isModelFacingTool("kestrun_query"));
}

TEST_F(ToolCatalogueTest, ServedSchemasReplaceTheBuiltInDefinitions) {
  serve(R"({"schemas":[
      {"name":"metric_query","description":"Query","parameters":{"type":"object","properties":{"metrics":{"type":"array"}},"required":["metrics",3]}},
      {"name":"kestrun_query","description":"Legacy","parameters":"none"},
      {"name":"untag","description":"Remove","parameters":{"properties":[]}}]})");
  const auto tools = LocalToolRegistry::getAllTools();
  // get_skill is added when missing; a legacy entry gets a canonical copy only when the canonical is absent.
  EXPECT_EQ(namesOf(*tools), (Names{"metric_query", "kestrun_query", "untag", "get_skill", "remove_tag"}));
  EXPECT_EQ((*tools)[0].inputSchema.required, (Names{"metrics", "3"}));
  EXPECT_TRUE((*tools)[1].inputSchema.properties.empty());
  EXPECT_TRUE((*tools)[2].inputSchema.properties.empty());
  EXPECT_EQ((*tools)[4].description, "Remove");
  EXPECT_EQ((*tools)[3].inputSchema.required, Names{"name"});
}

TEST_F(ToolCatalogueTest, TheCachedListLastsUntilAConfigurationIsInstalled) {
  service().loadBundledDefaults();
  const auto first = LocalToolRegistry::getAllTools();
  EXPECT_EQ(LocalToolRegistry::getAllTools(), first);
  serve(R"({"schemas":[{"name":"run_code","description":"Run","parameters":{}}]})");
  const auto second = LocalToolRegistry::getAllTools();
  EXPECT_NE(second, first);
  EXPECT_EQ(namesOf(*second), (Names{"run_code", "get_skill"}));
  EXPECT_EQ(first->size(), kBuiltInRegistry.size());  // holders of the old list keep it whole

  // Readers and resets from several threads at once always see a whole list.
  std::atomic<bool> broken = false;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        if (t == 0) LocalToolRegistry::invalidateCache();
        if (LocalToolRegistry::getAllTools()->size() != 2) broken = true;
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(broken);
}

}  // namespace
}  // namespace kestrun::agent
