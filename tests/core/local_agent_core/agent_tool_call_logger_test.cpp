#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/features/agent/tools/agent_app_tool_table.h"
#include "core/features/agent/tools/agent_tool_call_logger.h"

namespace kestrun::agent {
namespace {

TEST(AgentToolCallLogger, SummariesStayBounded) {
  const std::string longText(200, 'a');
  EXPECT_EQ(AgentToolCallLogger::truncate(longText), std::string(160, 'a') + "\u2026");
  EXPECT_EQ(AgentToolCallLogger::truncate("  a \n\t b  "), "a b");

  Json fifteen = Json::object();
  for (int i = 0; i < 15; ++i) fifteen["k" + std::to_string(i)] = i;
  const auto map = Json::parse(AgentToolCallLogger::summarizeMap(fifteen));
  EXPECT_EQ(map.size(), 13u);
  EXPECT_EQ(map["..."], "3 more");
  EXPECT_FALSE(map.contains("k12"));

  EXPECT_EQ(AgentToolCallLogger::summarizeResult(Json(std::vector<int>(250, 1))), "List(length=250)");
  EXPECT_EQ(AgentToolCallLogger::summarizeResult(std::nullopt), "null");
  const auto deep = Json::parse(AgentToolCallLogger::summarizeResult(
      Json{{"count", 2}, {"data", {{"rows", {{{"a", {1, 2}}}}}}}}));
  EXPECT_EQ(deep["keys"], (Json{"count", "data"}));
  // Values two levels down are never written in full.
  EXPECT_EQ(deep["data"]["rows"], (Json{{"length", 1}, {"items", {"Map(keys=[a])"}}}));
}

TEST(AgentToolCallLogger, ArgumentsListKnownKeysFirst) {
  EXPECT_EQ(AgentToolCallLogger::summarizeArguments(Json::object()), "{}");
  EXPECT_EQ(AgentToolCallLogger::summarizeArguments(Json{{"x", 1}, {"debugDump", 2}, {"y", 3}}),
            R"({"keys":["x","y"]})");
  EXPECT_EQ(AgentToolCallLogger::summarizeArguments(Json{{"limit", 5}, {"metrics", {"a.b"}}, {"zz", 1}}),
            R"({"metrics":{"length":1,"items":["a.b"]},"limit":5,"otherKeys":["zz"]})");
}

TEST(AgentToolCallLogger, LinesFromAnExecutionResult) {
  EXPECT_EQ(AgentToolCallLogger::startLine(Json{{"metric", "x"}}, "m1", " hi  there ", "c1", "list_metrics"),
            R"([AgentToolCall] start tool=list_metrics toolCallId=c1 messageId=m1 args={"metric":"x"} messageToUser=hi there)");
  ToolExecutionResult failed;
  failed.error = "Error executing tool t: boom";
  failed.metadata = Json{{"query", "q"}};
  EXPECT_EQ(AgentToolCallLogger::completeLine(12, failed.error, failed.metadata, failed.success(), "c1", "t",
                                              failed.data, false),
            R"([AgentToolCall] done tool=t toolCallId=c1 success=false durationMs=12 error=Error executing tool t: boom result=null metadata={"query":"q"} transportSent=false)");
}

TEST(ToolContract, AppToolTableOrderAndClasses) {
  const auto& table = agentAppToolTable();
  ASSERT_EQ(table.size(), 22u);
  EXPECT_EQ(table.front().name, "sqlite_query");
  EXPECT_EQ(table.back().name, "get_skill");
  int aliased = 0;
  for (const auto& tool : table) {
    aliased += tool.registersLegacyAlias;
    const bool reads = tool.name == "sqlite_query" || tool.name == "metric_query" || tool.name == "run_code" ||
                       tool.name.starts_with("list_") || tool.name.starts_with("get_");
    EXPECT_EQ(tool.toolClass == AgentToolClass::read, reads) << tool.name;
    const bool built = tool.name == "metric_query" || tool.name == "list_metrics" || tool.name == "get_skill" ||
                       tool.name == "sqlite_query" || tool.name == "get_training_session" ||
                       tool.name == "get_readiness" || tool.name == "run_code";
    EXPECT_EQ(bool(tool.function), built) << tool.name;
  }
  EXPECT_EQ(aliased, 6);
}

}  // namespace
}  // namespace kestrun::agent
