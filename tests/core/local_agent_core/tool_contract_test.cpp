#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/features/agent/tools/tool_execution_result.h"
#include "core/kernel/error_text.h"

namespace kestrun::agent {
namespace {

const DateTime kContractNow = DateTime::local(2025, 3, 4, 10, 20, 30, 123);

ToolExecutionResult runContractTool(const std::string& name, Json outcome, Json arguments = Json::object()) {
  return executeToolFunction(
      name, [outcome](const Json&) { return outcome; }, arguments, "call-1", kContractNow);
}

TEST(ToolContract, EnvelopeReadingRules) {
  struct Case {
    const char* name;
    Json outcome;
    std::optional<Json> data;
    std::optional<std::string> error;
    std::optional<Json> metadata;
  };
  const std::vector<Case> cases = {
      {"failure keeps only its error", Json{{"success", false}, {"error", "No such day"}, {"message", "long text"}},
       std::nullopt, "No such day", std::nullopt},
      {"failure without error", Json{{"success", false}}, std::nullopt, "Tool execution failed", std::nullopt},
      {"failure keeps its metadata", Json{{"success", false}, {"error", "x"}, {"metadata", {{"k", 1}}}}, std::nullopt,
       "x", Json{{"k", 1}}},
      {"success passes data alone", Json{{"success", true}, {"data", {1, 2}}, {"count", 2}}, Json{1, 2}, std::nullopt,
       std::nullopt},
      {"success without data passes the whole map", Json{{"count", 2}, {"message", "m"}},
       Json{{"count", 2}, {"message", "m"}}, std::nullopt, std::nullopt},
      {"the text false is a success", Json{{"success", "false"}, {"error", "x"}},
       Json{{"success", "false"}, {"error", "x"}}, std::nullopt, std::nullopt},
      {"data with metadata", Json{{"data", "d"}, {"metadata", {{"rows", 3}}}}, Json("d"), std::nullopt,
       Json{{"rows", 3}}},
      {"a list answer", Json{1, 2, 3}, Json{1, 2, 3}, std::nullopt, std::nullopt},
      {"a text answer", Json("ready"), Json("ready"), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = runContractTool("some_tool", c.outcome);
    EXPECT_EQ(r.data, c.data);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.metadata, c.metadata);
    EXPECT_EQ(r.success(), !c.error.has_value());
    if (c.error) {
      EXPECT_EQ(r.toJson().dump().find("long text"), std::string::npos);
    }
  }
}

TEST(ToolContract, RunCodeKeepsItsFailedAnswer) {
  const Json failed{{"success", false}, {"error", "boom"}, {"stdout", "1"}};
  const auto r = runContractTool("run_code", failed);
  EXPECT_EQ(r.error, "boom");
  EXPECT_EQ(r.data, failed);
  ASSERT_TRUE(r.metadata.has_value());
  EXPECT_EQ((*r.metadata)["run_code_result"], failed);
}

TEST(ToolContract, NestedArgumentsRunTheInnerMapAndKeepTheOuterOne) {
  const Json outer{{"arguments", {{"metric", "x"}}}, {"other", 1}};
  Json seen;
  const auto r = executeToolFunction(
      "t", [&](const Json& args) { seen = args; return Json::object(); }, outer, std::nullopt, kContractNow);
  EXPECT_EQ(seen, (Json{{"metric", "x"}}));
  EXPECT_EQ(r.arguments, outer);
  EXPECT_FALSE(r.toJson().contains("tool_call_id"));
}

TEST(ToolContract, ThrownErrorsUseTheirTextForms) {
  struct Case {
    std::function<void()> raise;
    std::string text;
  };
  const std::vector<Case> cases = {
      {[] { throw ArgumentError("bad limit"); }, "Invalid argument(s): bad limit"},
      {[] { throw StateError("closed"); }, "Bad state: closed"},
      {[] { throw Exception("lost"); }, "Exception: lost"},
      {[] { throw TypeError("not a text"); }, "not a text"},
  };
  for (const auto& c : cases) {
    const auto r = executeToolFunction(
        "metric_query", [&](const Json&) -> Json { c.raise(); return nullptr; }, Json::object(), "id",
        kContractNow);
    EXPECT_EQ(r.error, "Error executing tool metric_query: " + c.text);
    EXPECT_FALSE(r.data.has_value());
    EXPECT_FALSE(r.metadata.has_value());
  }
}

TEST(ToolContract, JsonFormKeepsItsKeyOrder) {
  const auto r = runContractTool("t", Json{{"data", nullptr}, {"metadata", {{"m", 1}}}}, Json{{"a", 1}});
  const auto json = r.toJson();
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"tool_name", "result", "error", "timestamp", "success", "metadata",
                                            "arguments", "tool_call_id"}));
  EXPECT_EQ(json["timestamp"], "2025-03-04T10:20:30.123");
  EXPECT_EQ(json["success"], true);
  EXPECT_TRUE(json["error"].is_null());
  EXPECT_EQ(ToolExecutionResult::makeJsonEncodable(DateTime::local(2025, 1, 2, 3, 4, 5)), "2025-01-02T03:04:05.000");
  const Json nested{{"1", Json::array({"2025-01-02T03:04:05.000"})}};
  EXPECT_EQ(ToolExecutionResult::makeJsonEncodable(nested), nested);
}

TEST(AgentIso8601, OverviewReadingRules) {
  struct Case {
    const char* text;
    std::optional<DateTime> expected;
  };
  const std::vector<Case> cases = {
      {"2025-01-02", DateTime::local(2025, 1, 2)},
      {"20250102", DateTime::local(2025, 1, 2)},
      {"+2025-01-02", DateTime::local(2025, 1, 2)},
      {"2025-01-02T03:04", DateTime::local(2025, 1, 2, 3, 4)},
      {"2025-01-02 03:04:05", DateTime::local(2025, 1, 2, 3, 4, 5)},
      {"20250102T030405", DateTime::local(2025, 1, 2, 3, 4, 5)},
      {"2025-01-02T03:04:05.123456789", DateTime::local(2025, 1, 2, 3, 4, 5, 123, 456)},
      {"2025-01-02T03:04:05,5", DateTime::local(2025, 1, 2, 3, 4, 5, 500)},
      {"2025-01-02T03:04:05Z", DateTime::utc(2025, 1, 2, 3, 4, 5)},
      {"2025-01-02T03:04:05z", DateTime::utc(2025, 1, 2, 3, 4, 5)},
      {"2025-01-02T03:04:05+02:00", DateTime::utc(2025, 1, 2, 1, 4, 5)},
      {"2025-01-02T03:04:05 +0200", DateTime::utc(2025, 1, 2, 1, 4, 5)},
      {"2025-01-02T03:04:05-02", DateTime::utc(2025, 1, 2, 5, 4, 5)},
      {"2025-02-30", DateTime::local(2025, 3, 2)},
      {"", std::nullopt},
      {"yesterday", std::nullopt},
      {"2025-1-2", std::nullopt},
      {"2025-01-02Z", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DateTime::tryParse(c.text), c.expected);
  }
}

}  // namespace
}  // namespace kestrun::agent
