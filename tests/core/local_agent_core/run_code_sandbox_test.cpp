// The run_code sandbox end to end: real interpreter runs on worker threads against a fake tool host.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>

#include "core/features/agent/tools/run_code/sandboxed_code_executor.h"
#include "core/features/scripting/tools/script_tool_host.h"

namespace kestrun::agent {
namespace {

// Answers like the app's tools: metric_query rows and list_tags tags; fails a named tool on demand.
class FakeToolHost final : public ScriptToolHost {
 public:
  ToolExecutionResult execute(const std::string& toolName, const Json& arguments) override {
    {
      std::lock_guard lock(mutex);
      calls.push_back(toolName);
    }
    if (onCall) onCall(toolName);
    ToolExecutionResult result;
    result.toolName = toolName;
    if (toolName == failing) {
      result.error = "Metric 'hrv_rmsd' not found";
      result.metadata = Json{{"metric", "hrv_rmsd"}};
    } else if (toolName == "metric_query" || toolName == "kestrun_query") {
      result.data = Json{{"rows", Json::array({Json{{"date", "2025-03-01"}, {"distance", 10.5}},
                                               Json{{"date", "2025-03-02"}, {"distance", nullptr}}})},
                         {"metrics", arguments.value("metrics", Json::array())}};
    } else if (toolName == "list_tags" || toolName == "get_users_tags") {
      result.data = Json::array({Json{{"tagId", "t1"}, {"name", "Race"}}, Json{{"tagId", "t2"}, {"name", "Easy"}}});
    } else if (toolName == "create_tag") {
      result.data = Json{{"tagId", "t3"}};
    } else {
      result.error = "Unknown tool: " + toolName;
    }
    return result;
  }
  std::vector<std::string> seen() {
    std::lock_guard lock(mutex);
    return calls;
  }

  std::string failing;
  std::function<void(const std::string&)> onCall;
  std::mutex mutex;
  std::vector<std::string> calls;
};

struct Sandbox {
  std::shared_ptr<FakeToolHost> host = std::make_shared<FakeToolHost>();
  bool approved = false;
  std::chrono::steady_clock::time_point fakeNow{};
  bool useFakeClock = false;
  std::chrono::milliseconds timeout{30000};

  SandboxOptions options() {
    SandboxOptions o;
    o.toolHost = host;
    o.timeout = timeout;
    o.writeToolsApproved = [this] { return approved; };
    if (useFakeClock) o.now = [this] { return fakeNow; };
    return o;
  }
  CodeExecutionResult run(const std::string& code) { return SandboxedCodeExecutor(options()).execute(code); }
  Json tool(const std::string& code) { return runCodeToolWithOptions(Json{{"code", code}}, options()); }
};

TEST(RunCodeSandbox, ReturnsValuesLogsAndToolResults) {
  Sandbox box;
  const CodeExecutionResult r = box.run(
      "Future<dynamic> main() async {\n"
      "  final data = await metric_query(metrics: ['distance']);\n"
      "  final tags = await list_tags();\n"
      "  logger.log(null);\n"
      "  logger.log('rows ${data['rows'].length}');\n"
      "  logger.log(2.5);\n"
      "  return {'tags': tags.length, 'first': data['rows'][0]['distance']};\n"
      "}\n");
  EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors[0]);
  EXPECT_EQ(r.returnValue, (Json{{"tags", 2}, {"first", 10.5}}));
  EXPECT_EQ(r.logs, (std::vector<std::string>{"null", "rows 2", "2.5"}));
  ASSERT_EQ(r.toolCalls.size(), 2u);
  EXPECT_EQ(r.toolCalls[0].toolName, "metric_query");
  EXPECT_EQ(r.toolCalls[0].arguments, (Json{{"metrics", {"distance"}}}));  // optional nulls left out
  EXPECT_EQ(r.toolCalls[1].toJson()["result"][0]["name"], "Race");
  EXPECT_TRUE(r.toolCalls[1].toJson()["error"].is_null());
  EXPECT_TRUE(SandboxedCodeExecutor::waitForNoRunningWorkers(std::chrono::seconds(10)));
}

TEST(RunCodeSandbox, CaughtToolFailureStillFailsTheRun) {
  Sandbox box;
  box.host->failing = "metric_query";
  const Json envelope = box.tool(
      "Future<dynamic> main() async {\n"
      "  try {\n"
      "    await metric_query(metrics: ['hrv_rmsd']);\n"
      "  } catch (e) {\n"
      "    return 'fallback';\n"
      "  }\n"
      "  return 'unreached';\n"
      "}\n");
  std::vector<std::string> keys;
  for (const auto& [key, value] : envelope.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"success", "result", "logs", "tool_calls", "visualizations", "errors",
                                            "structured_errors", "error"}));
  EXPECT_EQ(envelope["success"], false);
  EXPECT_EQ(envelope["result"], "fallback");
  const std::string text =
      "Tool metric_query failed.\nError: Metric 'hrv_rmsd' not found\nMetadata: {\"metric\":\"hrv_rmsd\"}\n"
      "Arguments: {\"metrics\":[\"hrv_rmsd\"]}";
  EXPECT_EQ(envelope["errors"], Json::array({text}));
  EXPECT_EQ(envelope["error"], text);
  EXPECT_EQ(envelope["tool_calls"][0]["error"], text);
  EXPECT_TRUE(envelope["tool_calls"][0]["result"].is_null());
  const Json& structured = envelope["structured_errors"][0];
  EXPECT_EQ(structured["type"], "toolError");
  EXPECT_EQ(structured["message"], "Metric 'hrv_rmsd' not found");
  EXPECT_EQ(structured["tool_name"], "metric_query");
  EXPECT_EQ(structured["fix_suggestion"], "Check that the resource exists and you have access to it.");
}

TEST(RunCodeSandbox, AliasWrapperRecordsTheAlias) {
  Sandbox box;
  const CodeExecutionResult r = box.run(
      "Future<dynamic> main() async {\n"
      "  final a = await kestrun_query(metrics: ['distance'], limit: 5);\n"
      "  final tags = await get_users_tags();\n"
      "  return tags[1]['tagId'];\n"
      "}\n");
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(r.returnValue, "t2");
  ASSERT_EQ(r.toolCalls.size(), 2u);
  EXPECT_EQ(r.toolCalls[0].toolName, "kestrun_query");
  EXPECT_EQ(r.toolCalls[0].arguments, (Json{{"metrics", {"distance"}}, {"limit", 5}}));
  EXPECT_EQ(r.toolCalls[1].toolName, "get_users_tags");
  EXPECT_EQ(box.host->seen(), (std::vector<std::string>{"kestrun_query", "get_users_tags"}));
}

TEST(RunCodeSandbox, ReturnValueForms) {
  struct Case {
    const char* code;
    Json expected;
  } cases[] = {
      {"main() => DateTime(2024, 3, 5, 7, 8, 9);", "2024-03-05T07:08:09.000"},
      {"import 'dart:convert';\nimport 'dart:async';\n\nmain() => jsonEncode({'a': [1, 2.5]});", "{\"a\":[1,2.5]}"},
      {"import 'dart:convert';\nmain() => jsonDecode('{\"b\": [true]}')['b'];", Json::array({true})},
      {"Future<dynamic> main() async { return await _toolExecutor('list_tags'); }", nullptr},
      {"void main() {}", nullptr},
  };
  for (const auto& c : cases) {
    Sandbox box;
    const CodeExecutionResult r = box.run(c.code);
    EXPECT_TRUE(r.errors.empty()) << c.code << "\n" << (r.errors.empty() ? "" : r.errors[0]);
    EXPECT_EQ(r.returnValue, c.expected) << c.code;
    EXPECT_TRUE(box.host->seen().empty()) << c.code;  // a one-argument tool call runs nothing
  }
}

TEST(RunCodeSandbox, VisualizationsAreCheckedOneByOne) {
  Sandbox box;
  const Json envelope = box.tool(
      "void main() {\n"
      "  emit_visualization({'title': 'HRV', 'xField': 'date',\n"
      "      'fields': [{'key': 'date'}, {'key': 'hrv', 'name': 'HRV'}],\n"
      "      'rows': [{'date': '2025-03-07', 'hrv': 61}]});\n"
      "  emit_visualization({'xField': 'date', 'fields': [], 'rows': []});\n"
      "}\n");
  EXPECT_EQ(envelope["success"], false);
  ASSERT_EQ(envelope["visualizations"].size(), 1u);
  EXPECT_EQ(envelope["visualizations"][0]["title"], "HRV");
  EXPECT_EQ(envelope["errors"], Json::array({"emit_visualization: 'fields' must contain at least one series."}));
  EXPECT_EQ(envelope["structured_errors"][0],
            (Json{{"type", "validationError"},
                  {"message", "emit_visualization: 'fields' must contain at least one series."},
                  {"fix_suggestion", "Add a field, e.g. {'key': 'hrv', 'name': 'HRV'}."},
                  {"metadata", {{"source", "emit_visualization"}}}}));
}

TEST(RunCodeSandbox, WriteToolsNeedApproval) {
  const std::string program =
      "Future<dynamic> main() async {\n"
      "  try {\n"
      "    return await create_tag(name: 'Race');\n"
      "  } catch (e) {\n"
      "    return 'refused';\n"
      "  }\n"
      "}\n";
  for (const std::string name : {"create_tag", "untag"}) {
    Sandbox box;
    const std::string code = name == "create_tag" ? program
                                                  : "Future<dynamic> main() async => await untag(tagId: 't1');\n";
    const CodeExecutionResult r = box.run(code);
    EXPECT_TRUE(box.host->seen().empty()) << name;
    ASSERT_EQ(r.toolCalls.size(), 1u) << name;
    EXPECT_EQ(*r.toolCalls[0].error,
              "Tool " + name + " failed.\nError: Tool " + name +
                  " changes your data and needs your approval: call it directly, not from run_code.\nArguments: " +
                  r.toolCalls[0].arguments.dump());
    EXPECT_EQ(r.structuredErrors[0].type, ExecutionErrorType::toolError);
  }
  Sandbox approved;
  approved.approved = true;
  const CodeExecutionResult r = approved.run(program);
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(r.returnValue, (Json{{"tagId", "t3"}}));
  EXPECT_EQ(approved.host->seen(), (std::vector<std::string>{"create_tag"}));
}

TEST(RunCodeSandbox, ScriptErrorsMapIntoTheProgram) {
  Sandbox box;
  // Directives move into the prelude: lines count within the program without them.
  const CodeExecutionResult compile = box.run("import 'dart:math';\nmain() {\n  return missingName;\n}\n");
  ASSERT_EQ(compile.structuredErrors.size(), 1u);
  const StructuredError& c = compile.structuredErrors[0];
  EXPECT_EQ(c.type, ExecutionErrorType::compileError);
  EXPECT_EQ(c.line, 2);
  EXPECT_EQ(c.column, 10);
  EXPECT_EQ(c.message, "Undefined name 'missingName'");
  EXPECT_EQ(*c.codeSnippet, "    1: main() {\n>>> 2:   return missingName;\n    3: }\n    4: ");
  EXPECT_TRUE(c.fixSuggestion.has_value());
  EXPECT_TRUE(compile.errors[0].starts_with("Execution error:\nCompileError: package:sandbox/main.dart:")) << compile.errors[0];

  const CodeExecutionResult runtime = box.run("main() {\n  final row = {'hr': null};\n  final v = row['hr'] as num;\n  return v;\n}\n");
  ASSERT_EQ(runtime.structuredErrors.size(), 1u);
  const StructuredError& e = runtime.structuredErrors[0];
  EXPECT_EQ(e.type, ExecutionErrorType::runtimeError);
  EXPECT_EQ(e.line, 3);
  EXPECT_TRUE(e.fixSuggestion && e.fixSuggestion->starts_with("Retry with a nullable numeric cast")) << e.message;
  EXPECT_TRUE(runtime.returnValue.is_null());

  const CodeExecutionResult unsupported = box.run("library foo;\nmain() => 1;\n");
  ASSERT_EQ(unsupported.structuredErrors.size(), 1u);
  EXPECT_EQ(unsupported.structuredErrors[0].type, ExecutionErrorType::compileError);
  EXPECT_NE(unsupported.errors[0].find("\n\nHint: "), std::string::npos) << unsupported.errors[0];
}

TEST(RunCodeSandbox, BlankCodeAndBlockedCodeStartNoWorker) {
  Sandbox box;
  for (const Json& args : {Json::object(), Json{{"code", "  \n"}}, Json{{"code", 5}}}) {
    const Json envelope = runCodeToolWithOptions(args, box.options());
    EXPECT_EQ(envelope["success"], false);
    EXPECT_EQ(envelope["errors"].size(), 1u);
    EXPECT_EQ(envelope["error"], envelope["errors"][0]);
  }
  EXPECT_NE(runCodeToolWithOptions(Json::object(), box.options())["error"].get<std::string>().find(
                "code parameter is required"),
            std::string::npos);
  // A refused program never reaches the tool host, which the program would otherwise call first.
  const CodeExecutionResult r = box.run("// import 'dart:io';\nFuture<dynamic> main() async => await list_tags();\n");
  EXPECT_EQ(r.errors, (std::vector<std::string>{"Import \"dart:io\" is not allowed in sandboxed code execution"}));
  EXPECT_EQ(r.structuredErrors[0].type, ExecutionErrorType::securityError);
  EXPECT_TRUE(box.host->seen().empty());
}

TEST(RunCodeSandbox, ToolCallAfterTheTimeLimitNeverRuns) {
  Sandbox box;
  box.useFakeClock = true;
  // The first call takes the run past its limit; the call itself completes, the program's next call is dropped.
  box.host->onCall = [&box](const std::string&) { box.fakeNow += std::chrono::seconds(31); };
  const CodeExecutionResult r = box.run(
      "Future<dynamic> main() async {\n"
      "  await list_tags();\n"
      "  await metric_query(metrics: ['distance']);\n"
      "  return 1;\n"
      "}\n");
  EXPECT_EQ(r.errors, (std::vector<std::string>{"Code execution timed out after 30s, possible infinite loop."}));
  ASSERT_EQ(r.toolCalls.size(), 1u);  // finished before the limit was seen
  EXPECT_EQ(r.toolCalls[0].toolName, "list_tags");
  EXPECT_TRUE(r.returnValue.is_null());
  EXPECT_TRUE(SandboxedCodeExecutor::waitForNoRunningWorkers(std::chrono::seconds(10)));
  EXPECT_EQ(box.host->seen(), (std::vector<std::string>{"list_tags"}));
}

// The one real-time case: the limit cancels a busy loop through the runtime and the worker ends.
TEST(RunCodeSandbox, InfiniteLoopTimesOut) {
  Sandbox box;
  box.timeout = std::chrono::milliseconds(300);
  const auto started = std::chrono::steady_clock::now();
  const Json envelope = box.tool("void main() {\n  var i = 0;\n  while (true) { i++; }\n}\n");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(envelope["errors"], Json::array({"Code execution timed out after 30s, possible infinite loop."}));
  EXPECT_EQ(envelope["structured_errors"][0],
            (Json{{"type", "validationError"}, {"message", "Code execution timed out after 30s"}}));
  EXPECT_TRUE(SandboxedCodeExecutor::waitForNoRunningWorkers(std::chrono::seconds(10)));
  EXPECT_EQ(SandboxedCodeExecutor::runningWorkers(), 0);
}

}  // namespace
}  // namespace kestrun::agent
