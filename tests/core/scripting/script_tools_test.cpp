#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "core/features/scripting/evaluator/script_evaluator.h"
#include "core/features/scripting/tools/custom_script_tool_wrappers.h"
#include "core/features/scripting/tools/tool_parameter_schema.h"
#include "fake_script_tool_host.h"
#include "script_sources.h"

namespace kestrun::script_tools_tests {
namespace {

using Names = std::vector<std::string>;

// The wrapper functions' names, in the order of the text.
Names wrapperNames(const std::string& text) {
  Names names;
  static const std::regex declaration(R"(Future<dynamic> (\w+)\()");
  for (std::sregex_iterator it(text.begin(), text.end(), declaration), end; it != end; ++it)
    names.push_back((*it)[1]);
  return names;
}

CustomKestrunScript sessionScript(const std::string& name, const std::string& text) {
  CustomKestrunScript script{"id-" + name, name, CustomScriptType::session, text};
  script.timeLimitMilliseconds = 5000;
  return script;
}

// What one session script returned (the enriched input merged with its map), or its errors.
Json run(const std::string& body) {
  ScriptEvaluator evaluator;
  const auto result = evaluator.evaluateSingle(sessionScript("probe", "probe(params) async {\n" + body + "\n}"),
                                               Json::object());
  EXPECT_TRUE(result.errors.empty()) << (result.errors.empty() ? "" : result.errors[0]);
  return result.result;
}

TEST(ScriptToolsSchemas, TwelveNamedToolsInOrderAndElevenAllowed) {
  Names names;
  for (const auto& schema : namedParamToolSchemas()) names.push_back(schema.name);
  EXPECT_EQ(names, (Names{"metric_query", "sqlite_query", "list_metrics", "list_tags", "create_tag", "assign_tag",
                          "remove_tag", "get_planned_sessions", "delete_planned_session", "delete_training_template",
                          "list_sport_types", "get_training_session"}));
  const auto* query = namedParamToolSchema("metric_query");
  ASSERT_NE(query, nullptr);
  ASSERT_EQ(query->parameters.size(), 8u);
  EXPECT_EQ(query->parameters[0].type, "List<String>");
  EXPECT_TRUE(query->parameters[0].required);
  EXPECT_EQ(query->parameters[5].name, "limit");
  EXPECT_EQ(query->parameters[5].type, "int?");
  EXPECT_FALSE(query->parameters[5].required);
  EXPECT_EQ(namedParamToolSchema("list_tags")->description,
            "Get all user-defined tags as [{tagId, name}, ...] (id is a legacy alias of tagId)");
  EXPECT_EQ(namedParamToolSchema("run_code"), nullptr);
  EXPECT_EQ(customScriptAllowedTools().size(), 11u);
  EXPECT_FALSE(customScriptAllowedTools().contains("sqlite_query"));
}

TEST(ScriptToolsWrappers, BuiltInAliasesGiveSeventeenWrappersInOrder) {
  const std::string text = generateCustomScriptToolWrappers();
  EXPECT_EQ(wrapperNames(text),
            (Names{"metric_query", "kestrun_query", "list_metrics", "get_users_metrics", "list_tags", "get_users_tags",
                   "create_tag", "assign_tag", "remove_tag", "untag", "get_planned_sessions", "list_sport_types",
                   "get_users_sport_types", "get_training_session", "get_training_session_by_id",
                   "list_training_templates", "list_scheduled_sessions"}));
  EXPECT_EQ(text, script::testing::scriptFixture("tool_wrappers.dart"));
}

TEST(ScriptToolsWrappers, NamedWrappersDeclareTheirParametersAndSendOnlyGivenOnes) {
  const ToolParameterSchema session{"get_training_session", {{"sessionId", "String", true}}, ""};
  EXPECT_EQ(generateNamedParamWrapper(session, "get_training_session"),
            "Future<dynamic> get_training_session({\n    required String sessionId,\n  }) async {\n"
            "  final args = <String, dynamic>{};\n      args['sessionId'] = sessionId;\n"
            "  return await _toolExecutor('get_training_session', args);\n}\n");
  EXPECT_EQ(generateNamedParamWrapper({"list_tags", {}, ""}, "get_users_tags"),
            "Future<dynamic> get_users_tags() async {\n  return await _toolExecutor('get_users_tags', {});\n}\n");
}

TEST(ScriptToolsWrappers, AConfiguredAliasReplacesTheBuiltInLegacyName) {
  {
    testing::InstalledToolAliases aliases(Json{{"metric_query", "query_metrics"}});
    const Names names = wrapperNames(generateCustomScriptToolWrappers());
    EXPECT_EQ(Names(names.begin(), names.begin() + 3), (Names{"metric_query", "query_metrics", "list_metrics"}));
    EXPECT_EQ(std::count(names.begin(), names.end(), "kestrun_query"), 0);
  }
  // The cached text follows the table back.
  EXPECT_EQ(wrapperNames(generateCustomScriptToolWrappers())[1], "kestrun_query");
}

class ScriptToolsCalls : public ::testing::Test {
 protected:
  testing::RegisteredToolHost host_;
};

TEST_F(ScriptToolsCalls, RefusalsAreOrdinaryValuesAndReachNoTool) {
  const Json result = run(
      "  return {'forbidden': await _toolExecutor('sqlite_query', {}),\n"
      "          'writer': await _toolExecutor('delete_training_template', {'templateId': 't1'}),\n"
      "          'short': await _toolExecutor('list_tags')};");
  EXPECT_EQ(result.at("forbidden"), "Error: Tool \"sqlite_query\" is not available in custom scripts.");
  EXPECT_EQ(result.at("writer"), "Error: Tool \"delete_training_template\" is not available in custom scripts.");
  EXPECT_TRUE(result.at("short").is_null());
  EXPECT_TRUE(host_->calls().empty());
}

TEST_F(ScriptToolsCalls, ResultsArriveAsScriptValuesAndArgumentsLeaveOutNulls) {
  const Json result = run(
      "  final tags = await list_tags();\n"
      "  final rows = await metric_query(metrics: ['training.distance'], orderBy: null, limit: 2);\n"
      "  final legacy = await get_users_tags();\n"
      "  return {'names': [for (final t in tags) t['name']], 'isList': tags is List,\n"
      "          'first': (rows['rows'] as List).first['training.distance'], 'legacy': legacy.length};");
  EXPECT_EQ(result.at("names"), Json({"Race", "Sick"}));
  EXPECT_EQ(result.at("isList"), true);
  EXPECT_EQ(result.at("first"), 12450.0);
  EXPECT_EQ(result.at("legacy"), 2);
  const auto calls = host_->calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].arguments, Json::object());
  EXPECT_EQ(calls[1].arguments.dump(), R"({"metrics":["training.distance"],"limit":2})");
  EXPECT_EQ(calls[2].tool, "list_tags");  // a legacy name reaches the host as its canonical name
}

TEST_F(ScriptToolsCalls, AnAliasNamedLikeAForbiddenToolStillRunsOnlyTheAllowedOne) {
  testing::InstalledToolAliases aliases(Json{{"metric_query", "sqlite_query"}});
  const Json result = run(
      "  final viaWrapper = await sqlite_query(metrics: ['training.distance']);\n"
      "  final direct = await _toolExecutor('sqlite_query', {'sql': 'SELECT * FROM tags'});\n"
      "  return {'count': viaWrapper['count'], 'direct': direct['count']};");
  EXPECT_EQ(result.at("count"), 2);
  EXPECT_EQ(result.at("direct"), 2);
  EXPECT_EQ(host_->toolsCalled(), (Names{"metric_query", "metric_query"}));
}

TEST_F(ScriptToolsCalls, AFailingToolThrowsInsideTheScriptWhereItCanBeCaught) {
  host_->failing = {"metric_query"};
  const Json result = run(
      "  try {\n    await kestrun_query(metrics: ['training.distance']);\n    return {'caught': 'nothing'};\n"
      "  } catch (e) {\n    return {'caught': e.toString()};\n  }");
  EXPECT_EQ(result.at("caught"), "Exception: Tool kestrun_query failed: No data for the requested range");
}

TEST(ScriptToolsNoHost, ToolCallsAnswerThatDataToolsAreNotAvailable) {
  ASSERT_FALSE(ServiceContainer::instance().isRegistered<ScriptToolHost>());
  const Json result = run("  return {'tags': await list_tags()};");
  EXPECT_EQ(result.at("tags"), "Error: Data tools not available in this context.");
}

}  // namespace
}  // namespace kestrun::script_tools_tests
