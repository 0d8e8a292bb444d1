#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/local_agent_core/agent/tool_validator.h"

namespace kestrun::agent {
namespace {

class Host : public LocalAgentToolHost {
 public:
  std::vector<std::string> registeredToolNames() const override {
    return {"kestrun_query", "metric_query", "create_or_update_dashboard_widget", "run_code", "mcp.list_tags"};
  }
};

MCPToolSchema querySchema() {
  MCPToolSchema schema;
  schema.properties = Json{{"metrics", Json{{"type", "array"}}}, {"dateRange", Json{{"type", "object"}}}};
  schema.required = std::vector<std::string>{"dateRange"};
  return schema;
}

TEST(ToolValidator, CallsAreCheckedInOrderOfTheSteps) {
  const Host host;
  const ToolValidator validator(host);
  const MCPToolSchema schema = querySchema();
  struct Case {
    const char* name;
    LLMToolCall call;
    const MCPToolSchema* schema;
    std::optional<std::string> error;  // nullopt: valid
  };
  const std::string exactly(65536 - 16, 'x');  // inside {"dateRange":"…"}
  const std::vector<Case> cases = {
      {"unknown tool", {"1", "open_sleep_session", "{}"}, nullptr,
       "Unknown tool: open_sleep_session. Available tools: kestrun_query, metric_query, "
       "create_or_update_dashboard_widget, run_code, mcp.list_tags"},
      {"a name registered with the mcp. prefix", {"1", "list_tags", "{}"}, nullptr, std::nullopt},
      {"arguments of exactly 65536 characters", {"1", "metric_query", "{\"dateRange\":\"" + exactly + "\"}"}, nullptr,
       std::nullopt},
      {"arguments of 65537 characters", {"1", "metric_query", "{\"dateRange\":\"" + exactly + "x\"}"}, nullptr,
       "Arguments too large (65537 chars, max 65536)"},
      {"a JSON list", {"1", "metric_query", "[1]"}, nullptr,
       "Invalid JSON in arguments for metric_query: the arguments are a JSON array, not an object"},
      {"missing required field", {"1", "metric_query", R"({"metrics":["sleep.duration"]})"}, &schema,
       "Missing required field: dateRange"},
      {"legacy query name gets the query checks", {"1", "kestrun_query", R"({"metrics":["sleep.hr_min","hrv_avg"],"dateRange":{"type":"pastRolling7Days"}})"},
       &schema,
       "ERROR: Metric \"hrv_avg\" must use domain.field format.\nSUGGESTION: Use keys like sleep.duration or training.distance."},
      {"the same arguments under the canonical name pass",
       {"1", "metric_query", R"({"metrics":["sleep.hr_min","hrv_avg"],"dateRange":{"type":"pastRolling7Days"}})"},
       &schema, std::nullopt},
      {"year strings in a filter give one error",
       {"1", "kestrun_query",
        R"({"metrics":["weird.x","custom.mine"],"filters":[{"metric":"training.type","values":["2024","2025"]}],"dateRange":"fortnight"})"},
       nullptr,
       "ERROR: Unknown metric domain \"weird\" in \"weird.x\".\n"
       "ERROR: Filtering \"training.type\" with year string \"2024\" will not match data. Use a full date or a dateRange instead.\n"
       "ERROR: Invalid dateRange (\"fortnight\"). Pass an object, e.g. {\"type\": \"pastRolling7Days\"} or {\"start\": "
       "\"2025-01-01T00:00:00Z\", \"end\": \"2025-12-31T00:00:00Z\"}. Valid types: currentCalendarWeek, "
       "previousCalendarWeek, previousYearCurrentCalendarWeek, pastRolling7Days, currentCalendarMonth, "
       "previousCalendarMonth, previousYearCurrentCalendarMonth, pastRolling28Days, pastRolling6Months, "
       "previousYearPastRolling6Months, currentCalendarYear, currentCalendarYearToDate, previousCalendarYear, "
       "pastRolling365Days, allTime, customDynamicFromCurrentDate, custom.\n"
       "SUGGESTION: Use a known domain (sleep, training, activity, etc.) or prefix custom metrics with \"custom.\".\n"
       "SUGGESTION: For year comparisons, use dateRange types like currentCalendarYear.\n"
       "SUGGESTION: Use a predefined type like {\"type\": \"pastRolling7Days\"} or an explicit {\"start\": ..., \"end\": ...} range."},
      {"run_code with blank code", {"1", "run_code", R"({"code":"   "})"}, nullptr,
       "ERROR: run_code requires non-empty \"code\"."},
      {"run_code with a mode that is no text", {"1", "run_code", R"({"code":"main(){}","mode":3})"}, nullptr,
       "ERROR: run_code \"mode\" must be a string when provided."},
      {"widget missing", {"1", "create_or_update_dashboard_widget", R"({"kestrun_widget":"[1]"})"}, nullptr,
       "ERROR: Missing or invalid \"kestrun_widget\" object.\nSUGGESTION: Provide kestrun_widget as a JSON object with presentation and data."},
      {"widget given as JSON text", {"1", "create_or_update_dashboard_widget",
                                     R"({"kestrun_widget":"{\"data\":{\"type\":\"metricsQuery\",\"metrics\":[{\"metric\":\"sleep.duration\"}]}}"})"},
       nullptr, std::nullopt},
      {"entitySelection with a clockGraph lacking its mode",
       {"1", "create_or_update_dashboard_widget",
        R"({"kestrun_widget":{"presentation":{"view":"clockGraph","viewMode":""},"data":{"type":"entitySelection","metrics":[{"metric":"nodot"}]}}})"},
       nullptr,
       "ERROR: clockGraph presentation is missing presentation.viewMode.\nSUGGESTION: Set presentation.viewMode to one of: "
       "sleepPhases, sleepStartTime, sleepEndTime, sleepStartAndEnd."},
      {"widget without a data type", {"1", "create_or_update_dashboard_widget", R"({"kestrun_widget":{"data":{"type":""}}})"},
       nullptr,
       "ERROR: Widget is missing required field \"data.type\".\nSUGGESTION: Set data.type to \"metricsQuery\", "
       "\"entitySelection\", or \"staticContent\" based on the widget view."},
      {"widget with an unknown data type", {"1", "create_or_update_dashboard_widget", R"({"kestrun_widget":{"data":{"type":"graph"}}})"},
       nullptr, "ERROR: Invalid data.type \"graph\". Must be one of: \"metricsQuery\", \"entitySelection\", \"staticContent\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = validator.validate(c.call, c.schema);
    if (c.error) {
      EXPECT_FALSE(result.isValid);
      EXPECT_EQ(result.error, c.error);
      EXPECT_EQ(result.debugString(), "Invalid: " + *c.error);
    } else {
      EXPECT_EQ(result, ToolCallValidationResult::valid()) << result.debugString();
      EXPECT_EQ(result.debugString(), "Valid");
    }
  }
  // Bad JSON names the tool and the decoder's reason.
  const auto broken = validator.validate({"1", "metric_query", "{\"a\":"}, nullptr);
  ASSERT_FALSE(broken.isValid);
  EXPECT_EQ(broken.error->rfind("Invalid JSON in arguments for metric_query: ", 0), 0u);
}

TEST(ToolValidator, AMetricsQueryWidgetReportsEveryFinding) {
  const Host host;
  const auto result = ToolValidator(host).validate(
      {"1", "create_or_update_dashboard_widget",
       R"({"kestrun_widget":{"data":{"type":"metricsQuery","metrics":[{"metric":".x","filters":[{"metric":"training.type","values":["1999"]}]}],"filters":[{"metric":"x.y"}],"dateRange":{"type":"nope"}}}})"},
      nullptr);
  ASSERT_FALSE(result.isValid);
  const std::string& text = *result.error;
  EXPECT_EQ(text.rfind("ERROR: Metric \".x\" must use domain.field format.\n", 0), 0u) << text;
  EXPECT_NE(text.find("ERROR: Filtering \"training.type\" with year string \"1999\""), std::string::npos);
  EXPECT_NE(text.find("ERROR: Unknown metric domain \"x\" in \"x.y\"."), std::string::npos);
  EXPECT_NE(text.find("ERROR: Invalid dateRange (Map). Pass an object"), std::string::npos);
}

TEST(ToolValidator, CorrectionMessagesDescribeTheSchema) {
  const MCPToolSchema schema = querySchema();
  const LLMToolCall call{"1", "metric_query", "{}"};
  EXPECT_EQ(ToolValidator::buildCorrectionMessage(call, "Missing required field: dateRange", &schema),
            "Invalid arguments for metric_query: Missing required field: dateRange. Expected schema: {required: "
            "dateRange, properties: metrics, dateRange}. Please try again with correct arguments.");
  EXPECT_EQ(ToolValidator::buildCorrectionMessage(call, "x", nullptr),
            "Invalid arguments for metric_query: x. Expected schema: unknown. Please try again with correct arguments.");
}

}  // namespace
}  // namespace kestrun::agent
