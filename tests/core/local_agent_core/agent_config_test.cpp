#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/kernel/errors.h"
#include "core/local_agent_core/config/agent_config.h"
#include "core/local_agent_core/prompts/built_in_prompts.h"
#include "core/local_agent_core/tools/tool_definitions.h"

namespace kestrun::agent {
namespace {

// A served document with the six members; `patch` is merged over it (RFC 7386: null removes a member).
Json document(const char* patch = "{}") {
  Json doc = Json::parse(R"({"version":"v7","promptModules":{},"classification":{},"modelTiers":{},
                             "confirmationRules":[],"tools":{}})");
  doc.merge_patch(Json::parse(patch));
  return doc;
}

TEST(AgentConfig, AlternativeKeysReadAndCanonicalKeysWrite) {
  const AgentConfig config = AgentConfig::fromJson(document(R"({
      "promptModules": {"core": "not an object", "core_minimal": "min", "core_full": "full",
                        "metric_reference_keys": ["sleep.duration"], "metrics_catalog": "catalog",
                        "intent_instructions": {"analysis": "Do maths."}, "tool_calling": "tc", "unknown": 1},
      "classification": {"promptTemplate": "classify", "enums": {"intent_type": ["analysis"], "complexity": "x"}},
      "modelTiers": {"small": {"tier": "small", "model": "m", "reasoningBudgetTokens": 512}},
      "tools": {"keywords": {"run_code": ["sum"]}, "hiddenFromModel": ["run_code"], "extra": true}})"));
  EXPECT_EQ(config.version, "v7");
  EXPECT_EQ(config.promptModules.core.minimal, "min");
  EXPECT_EQ(config.promptModules.core.full, "full");
  EXPECT_EQ(config.promptModules.metricKeys, std::vector<std::string>{"sleep.duration"});
  EXPECT_EQ(config.classification.enumValues.intentType, std::vector<std::string>{"analysis"});
  EXPECT_TRUE(config.classification.enumValues.complexity.empty());
  EXPECT_EQ(config.tools.hiddenTools, std::vector<std::string>{"run_code"});

  EXPECT_EQ(config.toJson().dump(),
            R"({"version":"v7","promptModules":{"core":{"minimal":"min","full":"full"},"tool_calling":"tc",)"
            R"("query_rules":"","widget_embed":"","intent_rules":{},"metricKeys":["sleep.duration"],)"
            R"("widget_generate":"","widget_copy":"","metricsCatalog":"catalog",)"
            R"("intentInstructions":{"analysis":"Do maths."},"run_code_guide":"","planning":""},)"
            R"("classification":{"prompt":"classify","enumValues":{"complexity":[],"intentType":["analysis"],)"
            R"("prompt_modules":[],"model_tier":[]}},)"
            R"("modelTiers":{"small":{"tier":"small","complexity":"","provider":"","model":"m","contextLimit":0,)"
            R"("reasoningBudgetTokens":512}},"confirmationRules":[],)"
            R"("tools":{"schemas":[],"aliases":{},"bm25Keywords":{"run_code":["sum"]},"pinnedTools":[],)"
            R"("hiddenTools":["run_code"],"moduleMap":{}}})");
}

TEST(AgentConfig, MemberVariantsReadAsTheFormatSays) {
  struct Case {
    const char* name;
    const char* patch;
    std::function<void(const AgentConfig&)> check;
  };
  const std::vector<Case> cases = {
      {"core as an object wins over the flat keys", R"({"promptModules":{"core":{"minimal":"a"},"core_minimal":"b"}})",
       [](const AgentConfig& c) {
         EXPECT_EQ(c.promptModules.core.minimal, "a");
         EXPECT_EQ(c.promptModules.core.full, "");
       }},
      {"core as a string without flat keys", R"({"promptModules":{"core":"text"}})",
       [](const AgentConfig& c) { EXPECT_EQ(c.promptModules.core, CorePromptModules{}); }},
      {"canonical metric keys win", R"({"promptModules":{"metricKeys":["a"],"metric_reference_keys":["b"]}})",
       [](const AgentConfig& c) { EXPECT_EQ(c.promptModules.metricKeys, std::vector<std::string>{"a"}); }},
      {"hiddenTools wins even when empty", R"({"tools":{"hiddenTools":[],"hiddenFromModel":["x"]}})",
       [](const AgentConfig& c) { EXPECT_TRUE(c.tools.hiddenTools.empty()); }},
      {"a hiddenTools that is no list reads empty", R"({"tools":{"hiddenTools":"x","hiddenFromModel":["x"]}})",
       [](const AgentConfig& c) { EXPECT_TRUE(c.tools.hiddenTools.empty()); }},
      {"module map rule",
       R"({"tools":{"moduleMap":{"a":["coaching","widget"],"b":"planning","c":"","d":3,"e":["other"],"f":["x","schedule"],"g":["widget"],"h":["training"],"i":["recovery"]}}})",
       [](const AgentConfig& c) {
         const TextMap expected{{"a", "analysis"}, {"b", "planning"}, {"f", "schedule_management"},
                                {"g", "widgets"},  {"h", "training"},  {"i", "analysis"}};
         EXPECT_EQ(c.tools.moduleMap, expected);
         EXPECT_EQ(c.tools.moduleMap.begin()->first, "a");
       }},
      {"tool parts that are not objects or lists read empty",
       R"({"tools":{"aliases":["x"],"bm25Keywords":"x","pinnedTools":{"a":1},"moduleMap":[1]}})",
       [](const AgentConfig& c) {
         EXPECT_TRUE(c.tools.aliases.empty());
         EXPECT_TRUE(c.tools.bm25Keywords.empty());
         EXPECT_TRUE(c.tools.pinnedTools.empty());
         EXPECT_TRUE(c.tools.moduleMap.empty());
       }},
      {"schema members default", R"({"tools":{"schemas":[{"parameters":"x"},{"name":"t","backendName":"b","parameters":{"type":"object"}}]}})",
       [](const AgentConfig& c) {
         ASSERT_EQ(c.tools.schemas.size(), 2u);
         EXPECT_EQ(c.tools.schemas[0], (ToolSchemaDefinition{"", std::nullopt, "", Json::object()}));
         EXPECT_EQ(c.tools.schemas[1].backendName, "b");
         EXPECT_EQ(c.tools.schemas[1].parameters.dump(), R"({"type":"object"})");
       }},
      {"a model tier without limits reads zero", R"({"modelTiers":{"t":{}}})",
       [](const AgentConfig& c) { EXPECT_EQ(c.modelTiers.tiers.find("t")->contextLimit, 0); }},
      {"classification lists that are not lists read empty",
       R"({"classification":{"prompt":"p","promptTemplate":"q","enumValues":{"complexity":{"a":1},"model_tier":null}}})",
       [](const AgentConfig& c) {
         EXPECT_EQ(c.classification.prompt, "p");
         EXPECT_EQ(c.classification.enumValues, ClassificationEnumValues{});
       }},
      {"confirmation rule members", R"({"confirmationRules":[{"toolName":"run_code","cancelLabel":null}]})",
       [](const AgentConfig& c) {
         ASSERT_EQ(c.confirmationRules.size(), 1u);
         EXPECT_EQ(c.confirmationRules[0].toolName, "run_code");
         EXPECT_EQ(c.confirmationRules[0].intentType, "");
         EXPECT_FALSE(c.confirmationRules[0].cancelLabel);
         EXPECT_EQ(c.confirmationRules[0].toJson().dump(),
                   R"({"intentType":"","toolName":"run_code","purpose":null,"prompt":"","confirmOptionId":null,)"
                   R"("confirmLabel":null,"confirmDescription":null,"cancelOptionId":null,"cancelLabel":null,)"
                   R"("cancelDescription":null,"matchesInputPattern":null})");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AgentConfig config = AgentConfig::fromJson(document(c.patch));
    c.check(config);
    EXPECT_EQ(AgentConfig::fromJson(config.toJson()), config);
  }
}

TEST(AgentConfig, WrongTypesFailTheWholeDocument) {
  const std::vector<const char*> patches = {
      R"({"version":null})",
      R"({"promptModules":null})",
      R"({"classification":null})",
      R"({"modelTiers":null})",
      R"({"confirmationRules":null})",
      R"({"tools":null})",
      R"({"version":7})",
      R"({"promptModules":[]})",
      R"({"confirmationRules":{}})",
      R"({"promptModules":{"tool_calling":12}})",
      R"({"promptModules":{"core":{"minimal":1}}})",
      R"({"promptModules":{"intent_rules":{"analysis":5}}})",
      R"({"promptModules":{"intent_rules":"text"}})",
      R"({"promptModules":{"metricKeys":["a",1]}})",
      R"({"promptModules":{"metricKeys":"a"}})",
      R"({"classification":{"enumValues":[]}})",
      R"({"classification":{"enums":{"complexity":[1]}}})",
      R"({"modelTiers":{"t":{"contextLimit":8192.5}}})",
      R"({"modelTiers":{"t":{"reasoningBudgetTokens":"1"}}})",
      R"({"modelTiers":{"t":{"model":1}}})",
      R"({"modelTiers":{"t":"small"}})",
      R"({"confirmationRules":["rule"]})",
      R"({"confirmationRules":[{"purpose":1}]})",
      R"({"tools":{"schemas":{}}})",
      R"({"tools":{"schemas":["metric_query"]}})",
      R"({"tools":{"aliases":{"metric_query":1}}})",
      R"({"tools":{"bm25Keywords":{"run_code":"sum"}}})",
      R"({"tools":{"pinnedTools":[1]}})",
  };
  for (const char* patch : patches) EXPECT_THROW(AgentConfig::fromJson(document(patch)), TypeError) << patch;
  EXPECT_THROW(AgentConfig::fromJson(Json::object()), TypeError);
  EXPECT_THROW(AgentConfig::fromJson(Json::array()), TypeError);
}

TEST(AgentConfig, TheBuiltInConfigurationCarriesTheShorterWordingsAndOneRule) {
  const AgentConfig defaults = AgentConfig::defaults();
  EXPECT_EQ(defaults.version, "baked-in-defaults");
  const PromptModules& m = defaults.promptModules;
  EXPECT_EQ(m.core.minimal, built_in_prompts::core(PromptWording::config));
  EXPECT_EQ(m.core.full, m.core.minimal);
  EXPECT_EQ(m.toolCalling, built_in_prompts::toolCalling());
  EXPECT_EQ(m.queryRules, built_in_prompts::queryRules(PromptWording::config));
  EXPECT_EQ(m.widgetEmbed, built_in_prompts::widgetEmbed());
  EXPECT_EQ(m.intentRules, built_in_prompts::intentRules(PromptWording::config));
  EXPECT_EQ(m.runCodeGuide, built_in_prompts::runCodeGuide(PromptWording::config));
  EXPECT_EQ(m.planning, built_in_prompts::planning());
  EXPECT_EQ(m.metricKeys.size(), 27u);
  EXPECT_TRUE(m.widgetGenerate.empty() && m.widgetCopy.empty() && m.metricsCatalog.empty());
  ASSERT_EQ(m.intentInstructions.size(), 4u);
  EXPECT_EQ(*m.intentInstructions.find("analysis"),
            "If the user asks about calculations, computations, correlations, or aggregation, follow the analysis rules.");
  EXPECT_EQ(defaults.classification, ClassificationConfig{});
  EXPECT_TRUE(defaults.modelTiers.tiers.empty());

  ASSERT_EQ(defaults.confirmationRules.size(), 1u);
  EXPECT_EQ(defaults.confirmationRules[0].toJson().dump(),
            R"({"intentType":"training_management","toolName":"create_training_template",)"
            R"("purpose":"create_training_templates","prompt":"I can create those running templates. Confirm when you )"
            R"(are ready, or cancel to adjust your request first.","confirmOptionId":"create_training_templates.confirm",)"
            R"("confirmLabel":"Create templates","confirmDescription":"Proceed with creating the suggested running )"
            R"(templates.","cancelOptionId":"create_training_templates.cancel","cancelLabel":"Not now",)"
            R"("cancelDescription":null,"matchesInputPattern":null})");

  const auto definitions = getToolDefinitions();
  ASSERT_EQ(defaults.tools.schemas.size(), definitions.size());
  for (size_t i = 0; i < definitions.size(); ++i) {
    EXPECT_EQ(defaults.tools.schemas[i].name, definitions[i].name);
    EXPECT_EQ(defaults.tools.schemas[i].parameters, definitions[i].parameters);
    EXPECT_FALSE(defaults.tools.schemas[i].backendName);
  }
  EXPECT_TRUE(defaults.tools.aliases.empty() && defaults.tools.hiddenTools.empty() && defaults.tools.moduleMap.empty());

  // Written and read back, the built-in configuration is unchanged.
  EXPECT_EQ(AgentConfig::fromJson(Json::parse(defaults.toJson().dump())), defaults);
}

TEST(AgentConfig, TheBuiltInToolDefinitionsAreTwentySevenInOrder) {
  const auto definitions = getToolDefinitions();
  std::vector<std::string> names;
  for (const auto& d : definitions) names.push_back(d.name);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "kestrun_query", "get_users_sport_types", "list_training_templates", "create_training_template",
                       "schedule_training_session", "get_training_session", "open_training_session",
                       "open_sleep_session", "open_daily_activity", "get_planned_sessions", "list_scheduled_sessions",
                       "delete_planned_session", "delete_training_template", "update_training_template",
                       "update_planned_session", "show_widget", "create_or_update_dashboard_widget", "run_code",
                       "get_users_metrics", "get_users_tags", "create_tag", "assign_tag", "untag", "get_readiness",
                       "todo_write", "todo_read", "get_skill"}));
  for (const auto& d : definitions) {
    SCOPED_TRACE(d.name);
    EXPECT_EQ(d.parameters.at("type"), "object");
    EXPECT_TRUE(d.parameters.at("properties").is_object());
    EXPECT_FALSE(d.description.empty());
  }
  EXPECT_EQ(definitions[0].parameters.at("required").dump(), R"(["dateRange"])");
  EXPECT_EQ(definitions[3].parameters.at("properties").at("workoutType").at("enum").size(), 10u);
  EXPECT_EQ(definitions[3].parameters.at("required").dump(), R"(["title","workoutType","structure"])");
  EXPECT_EQ(definitions[16].parameters.at("required").dump(), R"(["kestrun_widget"])");
  EXPECT_EQ(definitions[24].parameters.at("properties").at("todos").at("items").at("required").dump(),
            R"(["id","content","status"])");
  EXPECT_EQ(definitions[26].parameters.at("required").dump(), R"(["name"])");
  EXPECT_TRUE(definitions[1].parameters.at("properties").empty());
  EXPECT_FALSE(definitions[1].parameters.contains("required"));
  // A new list on every call.
  auto changed = getToolDefinitions();
  changed[0].name = "x";
  EXPECT_EQ(getToolDefinitions()[0].name, "kestrun_query");
}

}  // namespace
}  // namespace kestrun::agent
