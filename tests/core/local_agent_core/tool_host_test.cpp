// The tool host: registration order, how a call's output becomes a result, overrides, and the start-up
// registration of the app's tool table with legacy aliases.
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/features/agent/mcp/initialize_mcp.h"
#include "core/features/agent/mcp/mcp.h"
#include "core/local_agent_core/config/agent_config_service.h"

namespace kestrun::agent {
namespace {

ToolCall call(std::string name, Json arguments = Json::object(), std::optional<std::string> id = std::nullopt) {
  return ToolCall{std::move(name), std::move(arguments), std::move(id)};
}

// A tool that answers `output` and remembers what it was called with.
struct Recorded {
  explicit Recorded(Json out) : output(std::move(out)) {}
  Json output;
  Json received;
  ToolFunction function() {
    return [this](const Json& arguments) {
      received = arguments;
      return output;
    };
  }
};

TEST(ToolHost, RegistersInOrderAndReplacesInPlace) {
  auto shared = std::make_shared<MCP>();
  MCP& host = *shared;
  host.registerTool("a", [](const Json&) { return Json(1); });
  host.registerTool("b", [](const Json&) { return Json(2); });
  host.registerTool("a", [](const Json&) { return Json(3); });
  EXPECT_EQ(host.registeredTools(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(*host.execute(call("a")).data, Json(3));
  EXPECT_TRUE(host.getTool("b"));
  EXPECT_FALSE(host.getTool("create_or_update_dashboard_widget"));
  EXPECT_EQ(McpToolHost(shared).registeredToolNames(), host.registeredTools());
}

TEST(ToolHost, ReadsOutputsIntoResults) {
  struct Case {
    const char* name;
    std::string tool;
    Json output;
    std::optional<std::string> error;
    std::optional<Json> data;
    bool hasMetadata;
  };
  const Json failedRun = {{"success", false}, {"error", "line 3: boom"}, {"logs", Json::array()}};
  const std::vector<Case> cases = {
      {"run_code failure keeps its envelope", "run_code", failedRun, "line 3: boom", failedRun, true},
      {"another tool's failure keeps no data", "list_tags", failedRun, "line 3: boom", std::nullopt, false},
      {"failure without error text", "create_tag", {{"success", false}}, "Tool execution failed", std::nullopt, false},
      {"a list is the data", "list_tags", Json::array({Json{{"name", "race"}}}), std::nullopt,
       Json::array({Json{{"name", "race"}}}), false},
      {"a text is the data", "get_readiness", "Ready to train", std::nullopt, Json("Ready to train"), false},
      {"the data entry of a success", "sqlite_query", {{"success", true}, {"data", {1, 2}}, {"metadata", {{"n", 2}}}},
       std::nullopt, Json{1, 2}, true},
  };
  for (const auto& c : cases) {
    MCP host;
    host.registerTool(c.tool, [&c](const Json&) { return c.output; });
    const auto result = host.execute(call(c.tool, Json{{"x", 1}}, "call-1"));
    EXPECT_EQ(result.error, c.error) << c.name;
    EXPECT_EQ(result.data, c.data) << c.name;
    EXPECT_EQ(result.metadata.has_value(), c.hasMetadata) << c.name;
    EXPECT_EQ(result.arguments, (Json{{"x", 1}})) << c.name;
    EXPECT_EQ(result.toolCallId, "call-1") << c.name;
  }
  MCP host;
  host.registerTool("run_code", [&](const Json&) { return failedRun; });
  EXPECT_EQ(host.execute(call("run_code")).metadata->at("run_code_result"), failedRun);
}

TEST(ToolHost, PassesTheInnerArgumentsAndKeepsTheOuterOnes) {
  Recorded tool{Json::array()};
  MCP host;
  host.registerTool("metric_query", tool.function());
  const Json outer = {{"arguments", {{"metrics", {"sleep.sleep_score"}}}}};
  const auto result = host.execute(call("metric_query", outer, "c"));
  EXPECT_EQ(tool.received, (Json{{"metrics", {"sleep.sleep_score"}}}));
  EXPECT_EQ(result.arguments, outer);
}

TEST(ToolHost, UnknownNamesExceptionsAndOverrides) {
  MCP host;
  host.registerTool("list_tags", [](const Json&) -> Json { throw std::runtime_error("database is locked"); });
  EXPECT_EQ(host.execute(call("open_training_session")).error, "Unknown tool: open_training_session");
  EXPECT_EQ(host.execute(call("list_tags")).error, "Error executing tool list_tags: database is locked");

  Recorded override{Json{{"success", true}, {"message", "Widget saved"}}};
  const ToolOverrides overrides = {{"create_or_update_dashboard_widget", override.function()},
                                   {"list_tags", [](const Json&) { return Json::array(); }}};
  const auto widget = host.execute(call("create_or_update_dashboard_widget", Json{{"title", "t"}}), &overrides);
  EXPECT_TRUE(widget.success());
  EXPECT_EQ(override.received, (Json{{"title", "t"}}));
  EXPECT_EQ(*host.execute(call("list_tags"), &overrides).data, Json::array());
}

TEST(ToolHost, ToolCallForms) {
  const ToolCall plain = call("list_tags", Json{{"a", 1}});
  EXPECT_EQ(plain.toJson(), (Json{{"tool_name", "list_tags"}, {"arguments", {{"a", 1}}}}));
  EXPECT_EQ(call("list_tags", Json::object(), "c1").toJson().at("tool_call_id"), "c1");
  EXPECT_EQ(plain.debugString(), "ToolCall(toolName: list_tags, arguments: {a: 1})");
}

class ToolHostStartup : public ::testing::Test {
 protected:
  void SetUp() override { AgentConfigService::instance()->resetForTesting(); }
  void TearDown() override { AgentConfigService::instance()->resetForTesting(); }
};

TEST_F(ToolHostStartup, RegistersTheTableWithLegacyAliases) {
  Recorded query{Json::array({Json{{"v", 1}}})};
  const std::vector<AgentAppTool> table = {
      {"sqlite_query", {}, false, AgentToolClass::read},
      {"metric_query", query.function(), true, AgentToolClass::read},
      {"list_tags", [](const Json&) { return Json::array(); }, true, AgentToolClass::read},
      {"get_skill", [](const Json&) { return Json::object(); }, false, AgentToolClass::read},
  };
  MCP host;
  registerAgentTools(host, table);
  EXPECT_EQ(host.registeredTools(),
            (std::vector<std::string>{"metric_query", "kestrun_query", "list_tags", "get_users_tags", "get_skill"}));
  const auto viaAlias = host.execute(call("kestrun_query", Json{{"metrics", {"training.distance"}}}));
  EXPECT_EQ(viaAlias.data, query.output);
  EXPECT_EQ(query.received, (Json{{"metrics", {"training.distance"}}}));
  EXPECT_EQ(host.execute(call("open_training_session")).error, "Unknown tool: open_training_session");
}

TEST_F(ToolHostStartup, TheAppTableRegistersItsLandedTools) {
  MCP host;
  registerAgentTools(host, agentAppToolTable());
  const auto names = host.registeredTools();
  for (const char* name : {"metric_query", "kestrun_query", "list_metrics", "get_users_metrics", "get_skill"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  EXPECT_EQ(std::find(names.begin(), names.end(), "open_training_session"), names.end());
}

}  // namespace
}  // namespace kestrun::agent
