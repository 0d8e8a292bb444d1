#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/kernel/errors.h"
#include "core/local_agent_core/agent/tool_schema_converter.h"
#include "core/local_agent_core/config/agent_config_service.h"
#include "core/local_agent_core/tools/local_tool_registry.h"

namespace kestrun::agent {
namespace {

class ToolSchemaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AgentConfigService::instance()->resetForTesting();
    tools_ = *LocalToolRegistry::getAllTools();
  }
  void TearDown() override { AgentConfigService::instance()->resetForTesting(); }
  static const LLMToolDefinition& find(const std::vector<LLMToolDefinition>& defs, const std::string& name) {
    for (const auto& d : defs)
      if (d.name == name) return d;
    throw std::runtime_error("no " + name);
  }
  std::vector<MCPTool> tools_;
};

TEST_F(ToolSchemaTest, MildFlatteningChangesOnlyNestedStepLists) {
  const auto defs = ToolSchemaConverter::toOnDeviceTools(tools_, false);
  std::vector<std::string> names;
  for (const auto& d : defs) names.push_back(d.name);
  // Legacy and hidden names never reach a model.
  for (const char* dropped : {"kestrun_query", "get_users_tags", "sqlite_query", "show_widget", "open_sleep_session"})
    EXPECT_EQ(std::count(names.begin(), names.end(), dropped), 0) << dropped;

  const auto& create = find(defs, "create_training_template");
  EXPECT_EQ(create.description, "Create a new training session template");
  const Json& structure = create.parameters["properties"]["structure"];
  EXPECT_EQ(structure["type"], "array");
  EXPECT_EQ(structure["items"].dump(), R"({"type":"string"})");
  EXPECT_EQ(structure["description"].get<std::string>().rfind("Workout structure with steps.", 0), 0u);
  EXPECT_EQ(create.parameters["required"].dump(), R"(["title","workoutType","structure"])");
  EXPECT_EQ(find(defs, "update_training_template").parameters["properties"]["structure"]["items"].dump(),
            R"({"type":"string"})");

  const auto& query = find(defs, "metric_query");
  EXPECT_EQ(query.description, "Query training, sleep, or activity data by date range and metrics");
  // Arrays of flat objects and objects without properties stay.
  const Json& original = tools_[0].inputSchema.properties;
  EXPECT_EQ(query.parameters["properties"]["filters"], original["filters"]);
  EXPECT_EQ(query.parameters["properties"]["dateRange"], original["dateRange"]);
  EXPECT_EQ(find(defs, "create_or_update_dashboard_widget").parameters["properties"]["kestrun_widget"]["type"], "object");

  for (const char* kept : {"get_skill", "get_readiness", "assign_tag", "create_tag", "update_training_template",
                           "update_planned_session"}) {
    const auto registry = std::find_if(tools_.begin(), tools_.end(), [&](const MCPTool& t) { return t.name == kept; });
    ASSERT_NE(registry, tools_.end()) << kept;
    EXPECT_EQ(find(defs, kept).description, registry->description) << kept;
  }
}

TEST_F(ToolSchemaTest, StrongFlatteningTurnsListsAndObjectsIntoText) {
  const auto defs = ToolSchemaConverter::toOnDeviceTools(tools_, true);
  const Json& properties = find(defs, "metric_query").parameters["properties"];
  EXPECT_EQ(properties["metrics"]["type"], "string");
  EXPECT_EQ(properties["metrics"]["description"].get<std::string>().rfind("List of metrics to query", 0), 0u);
  EXPECT_EQ(properties["dateRange"]["type"], "string");
  EXPECT_EQ(properties["limit"].dump(), R"({"type":"integer","description":"Optional limit on number of results returned"})");

  MCPTool bare{"list_tags", "Tags", {}};
  bare.inputSchema.properties = Json{{"ids", Json{{"type", "array"}}}, {"kinds", Json{{"type", "object"}}}};
  const auto converted = ToolSchemaConverter::toOnDeviceTools({bare}, true);
  ASSERT_EQ(converted.size(), 1u);
  EXPECT_EQ(converted[0].description, "List tags");
  EXPECT_EQ(converted[0].parameters.dump(),
            R"({"type":"object","properties":{"ids":{"type":"string","description":"Comma-separated ids"},)"
            R"("kinds":{"type":"string","description":"Comma-separated kinds"}}})");
}

TEST_F(ToolSchemaTest, SchemaFramesAndFaults) {
  MCPTool noProperties{"run_code", "Run", {}};
  noProperties.inputSchema.properties = Json::array();
  noProperties.inputSchema.required = std::vector<std::string>{"code"};
  EXPECT_EQ(ToolSchemaConverter::toOnDeviceTools({noProperties}, false)[0].parameters.dump(), R"({"type":"object"})");

  MCPTool odd{"get_readiness", "Readiness", {}};
  odd.inputSchema.properties = Json{{"keep", Json{{"type", "string"}}}, {"dropped", "not a map"},
                                    {"nested", Json{{"type", "object"}, {"properties", Json{{"a", Json{{"type", "object"}}}}}}}};
  odd.inputSchema.required = std::vector<std::string>{"dropped", "keep"};
  EXPECT_EQ(ToolSchemaConverter::toOnDeviceTools({odd}, false)[0].parameters.dump(),
            R"({"type":"object","properties":{"keep":{"type":"string"},)"
            R"("nested":{"type":"string","description":"JSON object as string"}},"required":["keep"]})");

  odd.inputSchema.properties["keep"]["description"] = 5;
  EXPECT_THROW(ToolSchemaConverter::toOnDeviceTools({odd}, false), TypeError);
}

}  // namespace
}  // namespace kestrun::agent
