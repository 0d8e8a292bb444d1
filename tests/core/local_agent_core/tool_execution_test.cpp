#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "agent_turn_harness.h"
#include "core/local_agent_core/agent/tool_result_answers.h"
#include "core/local_agent_core/agent/tool_result_interpreters.h"
#include "core/local_agent_core/agent/turn_state.h"

namespace kestrun::agent::turn_test {
namespace {

Json visualizationsResult(Json visualizations) {
  return successResult(Json{{"visualization_emitted", true}, {"visualizations", std::move(visualizations)}});
}

TEST(ToolExecution, SomeResultsAnswerTheUserDirectly) {
  const ToolResultInterpreterRegistry interpreters;
  const LLMToolCall runCode{"r", "run_code", R"({"code":"x"})"};
  const LLMToolCall emptyQuery{"q", "kestrun_query", R"({"dateRange":{"type":"allTime"},"metrics":["sleep.duration"]})"};
  struct Case {
    const char* name;
    LLMToolCall call;
    Json result;
    bool workarounds;
    std::optional<std::string> answer;
  };
  const std::vector<Case> cases = {
      {"two visualizations", runCode, visualizationsResult(Json::array({1, 2})), false,
       "Here are the 2 generated visualizations."},
      {"one visualization", runCode, visualizationsResult(Json::array({1})), false,
       "Here is the generated visualization."},
      {"visualizations that are not a list", runCode, visualizationsResult("many"), false,
       "Here is the generated visualization."},
      {"no status counts as delivered", runCode, Json{{"result", {{"visualization_emitted", true}}}}, false,
       "Here is the generated visualization."},
      {"a failed run_code", runCode, Json{{"status", "error"}, {"result", {{"visualization_emitted", true}}}}, false,
       std::nullopt},
      {"an empty query with the workarounds", emptyQuery, successResult(Json::array()), true,
       "I could not find any matching data for allTime (sleep.duration), so I cannot calculate an average from the "
       "local results."},
      {"an empty query without them", emptyQuery, successResult(Json::array()), false, std::nullopt},
      {"an empty query without range or metrics", {"q", "metric_query", "{}"}, successResult(Json::array()), true,
       "I could not find any matching data, so I cannot calculate an average from the local results."},
      {"a query with rows", emptyQuery, successResult(Json::array({1})), true, std::nullopt},
      {"a failed query", emptyQuery, Json{{"status", "error"}, {"result", Json::array()}}, true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(directAnswerForToolResult("how long do I sleep", c.call, c.result, {}, c.workarounds ? &interpreters : nullptr),
              c.answer);
  }
}

TEST(ToolExecution, TheModelReadsTheShrunkResultOrTheFailure) {
  Json rows = Json::array();
  for (int i = 0; i < 10; ++i) rows.push_back(Json{{"day", i}, {"steps", 1000 * i}});
  struct Case {
    const char* name;
    LLMToolCall call;
    Json result;
    std::string content;
  };
  const LLMToolCall tags{"t", "list_tags", "{}"};
  const LLMToolCall runCode{"r", "run_code", "{}"};
  const std::vector<Case> cases = {
      {"the result entry", tags, successResult(Json::array({"a"})), R"(["a"])"},
      {"no status, no result: the whole map", tags, Json{{"success", false}, {"error", "no tags"}},
       R"({"success":false,"error":"no tags"})"},
      {"a null result: the whole map", tags, Json{{"status", "success"}, {"result", nullptr}},
       R"({"status":"success","result":null})"},
      {"uniform rows as a table", tags, successResult(rows),
       Json("rows[10]{day,steps}:\n  0,0\n  1,1000\n  2,2000\n  3,3000\n  4,4000\n  5,5000\n  6,6000\n  7,7000\n  "
            "8,8000\n  9,9000")
           .dump()},
      {"a rejected call", tags, Json{{"status", "error"}, {"error", "Tool call rejected by user"}, {"rejected", true}},
       R"({"error":"Tool call rejected by user"})"},
      {"a failure without text", tags, Json{{"status", "error"}}, R"({"error":"Tool execution failed"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toolResultPayloadForModel(c.call, c.result).dump(), c.content);
  }
  // A run_code envelope keeps only summaries of its charts.
  const Json chart{{"kind", "line"}, {"title", "Pace"}, {"fields", {"a"}}, {"rows", {{1}, {2}}}};
  const Json envelope =
      toolResultPayloadForModel(runCode, successResult(Json{{"success", true}, {"result", 3}, {"visualizations", {chart}}}));
  EXPECT_EQ(envelope["visualizations"],
            Json::array({Json{{"kind", "line"}, {"title", "Pace"}, {"fieldCount", 1}, {"rowCount", 2}}}));
  EXPECT_EQ(envelope["visualization_emitted"], true);
  const Json runCodeFailure = toolResultPayloadForModel(runCode, Json{{"status", "error"}, {"error", "boom"}});
  EXPECT_EQ(runCodeFailure["error"], "boom");
  EXPECT_TRUE(runCodeFailure.contains("retry_instruction"));
}

TEST(ToolExecution, TheSecondFailingBatchTakesToolsAwayUnlessSomethingWorked) {
  struct Case {
    const char* name;
    std::vector<std::pair<bool, bool>> batches;  // any failed, any succeeded
    TurnPhase phase;
    int failed;
  };
  const std::vector<Case> cases = {
      {"all good", {{false, true}}, TurnPhase::selectingTool, 0},
      {"one failure", {{true, false}}, TurnPhase::retryingTool, 1},
      {"two failures", {{true, false}, {true, false}}, TurnPhase::reportingFailure, 2},
      {"two failures, the second partly working", {{true, false}, {true, true}}, TurnPhase::selectingTool, 2},
      {"the count is never reset", {{true, false}, {false, true}, {true, false}}, TurnPhase::reportingFailure, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TurnState state;
    for (auto [failed, succeeded] : c.batches) state.recordToolBatch(failed, succeeded);
    EXPECT_EQ(state.phase, c.phase);
    EXPECT_EQ(state.failedToolBatches, c.failed);
    EXPECT_EQ(state.offersTools(), c.phase != TurnPhase::reportingFailure);
  }
}

class ToolExecutionTurn : public AgentTurnHarness {};

TEST_F(ToolExecutionTurn, ADirectAnswerEndsTheBatchBeforeTheNextCall) {
  makeLoop(plainModel());
  provider_->addReply({LLMToolCallStartEvent{"r", "run_code", 0}, LLMToolCallDeltaEvent{0, R"({"code":"main() {}"})"},
                       LLMToolCallStartEvent{"t", "list_tags", 1}, LLMToolCallDeltaEvent{1, "{}"}, LLMDoneEvent{}});
  answer_ = [](const AgentEvent&) { return visualizationsResult(Json::array({1, 2})); };
  const TurnRun run = runTurn(request("chart my runs with code"));
  EXPECT_EQ(run.types(), (Types{T::assistantMessageStart, T::toolInstruction, T::assistantTextDelta,
                                T::assistantMessageDone, T::done}));
  EXPECT_EQ(run.text(), "Here are the 2 generated visualizations.");
  EXPECT_EQ(provider_->requests().size(), 1u);
}

TEST_F(ToolExecutionTurn, AnEmptyQueryIsAnsweredOnlyWithTheWorkaroundsOn) {
  const char* query = R"({"dateRange":{"type":"allTime"},"metrics":["sleep.duration"]})";
  answer_ = [](const AgentEvent&) { return successResult(Json::array()); };
  provider_->addToolCallReply("q", "metric_query", query);
  const TurnRun answered = runTurn(request("how long do I sleep on average"));
  EXPECT_EQ(answered.text(),
            "I could not find any matching data for allTime (sleep.duration), so I cannot calculate an average from "
            "the local results.");

  makeLoop(plainModel());
  provider_->addToolCallReply("q", "metric_query", query);
  provider_->addTextReply("No data.");
  const TurnRun asked = runTurn(request("how long do I sleep on average"));
  EXPECT_EQ(asked.text(), "No data.");
  EXPECT_EQ(sent(2).back(), LLMMessage::tool("[]", "q", "metric_query"));
  EXPECT_EQ(log_.find(LocalAgentLogLevel::debug, "[LocalAgent] Tool result for"),
            "[LocalAgent] Tool result for metric_query: status=success, summary={\"status\":\"success\",\"result\":\"[]\"}");
}

TEST_F(ToolExecutionTurn, RepeatedFailuresLeaveTheModelToExplainInWords) {
  makeLoop(plainModel());
  // Batch 1 fails; batch 2 fails in every call: the third step offers no tools. Batch 3 of another turn mixes.
  provider_->addToolCallReply("a", "list_tags", "{}");
  provider_->addToolCallReply("b", "list_tags", R"({"x":1})");
  provider_->addTextReply("The tag list is unavailable.");
  answer_ = [](const AgentEvent&) { return Json{{"status", "error"}, {"error", "database locked"}}; };
  const TurnRun failing = runTurn(request("list my tags"));
  ASSERT_EQ(provider_->requests().size(), 3u);
  EXPECT_TRUE(provider_->requests()[1].tools);
  EXPECT_FALSE(provider_->requests()[2].tools);
  EXPECT_EQ(failing.text(), "The tag list is unavailable.");
  EXPECT_EQ(failing.turn->state().phase, TurnPhase::reportingFailure);

  provider_->addToolCallReply("c", "list_tags", "{}");
  provider_->addReply({LLMToolCallStartEvent{"d", "list_tags", 0}, LLMToolCallDeltaEvent{0, R"({"y":1})"},
                       LLMToolCallStartEvent{"e", "get_readiness", 1}, LLMToolCallDeltaEvent{1, "{}"}, LLMDoneEvent{}});
  provider_->addTextReply("Readiness is fine, tags are not.");
  answer_ = [](const AgentEvent& e) -> std::optional<Json> {
    if (e.tool == "get_readiness") return Json{{"result", "ready"}};  // no status: delivered
    return Json{{"status", "error"}, {"error", "database locked"}};
  };
  const TurnRun mixed = runTurn(request("list my tags"));
  ASSERT_EQ(provider_->requests().size(), 6u);
  EXPECT_TRUE(provider_->requests()[5].tools);
  EXPECT_EQ(mixed.turn->state().phase, TurnPhase::selectingTool);
  EXPECT_EQ(sent(5).back(), LLMMessage::tool(R"("ready")", "e", "get_readiness"));
}

}  // namespace
}  // namespace kestrun::agent::turn_test
