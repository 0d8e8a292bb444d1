#include <gtest/gtest.h>

#include "agent_turn_harness.h"
#include "core/local_agent_core/agent/stream_collection.h"

namespace kestrun::agent::turn_test {
namespace {

using Events = std::vector<LLMStreamEvent>;

CollectedResponse collect(const Events& events, std::set<std::string> offered, bool live,
                          std::vector<std::string>* shown = nullptr) {
  StreamCollector collector(std::move(offered), live);
  for (const auto& event : events)
    if (auto piece = collector.add(event); piece && shown) shown->push_back(*piece);
  return collector.finish();
}

TEST(StreamCollection, ToolCallsFollowTheOrderOfTheirFirstStart) {
  const CollectedResponse reply = collect(
      {LLMToolCallStartEvent{"b", "list_tags", 1}, LLMToolCallStartEvent{"a", "metric_query", 0},
       LLMToolCallDeltaEvent{1, "{"}, LLMToolCallDeltaEvent{0, R"({"metrics":)"}, LLMToolCallDeltaEvent{1, ""},
       LLMToolCallDeltaEvent{7, "dropped"}, LLMToolCallDeltaEvent{1, "}"}, LLMToolCallDeltaEvent{0, "[]}"},
       LLMToolCallEndEvent{}, LLMDoneEvent{}, LLMDoneEvent{}},
      {"list_tags", "metric_query"}, false);
  EXPECT_EQ(reply.toolCalls, (std::vector<LLMToolCall>{{"b", "list_tags", "{}"}, {"a", "metric_query", R"({"metrics":[]})"}}));
  EXPECT_FALSE(reply.streamedLive);
  AgentLogRecorder log;
  collect({LLMToolCallStartEvent{"x", "list_tags", 0}, LLMToolCallDeltaEvent{3, "lost"}, LLMDoneEvent{}}, {"list_tags"},
          false);
  EXPECT_EQ(log.find(LocalAgentLogLevel::debug, "[LocalAgent] Provider stream collected:"),
            "[LocalAgent] Provider stream collected: textChars=0, textDeltas=0, thinkingChars=0, thinkingDeltas=0, "
            "toolStarts=1, toolArgDeltas=1, toolCalls=1, doneEvents=1, toolsAdvertised=true");
}

TEST(StreamCollection, ARestartedIndexReplacesItsCallInPlace) {
  const CollectedResponse reply =
      collect({LLMToolCallStartEvent{"a", "list_tags", 0}, LLMToolCallStartEvent{"b", "list_metrics", 1},
               LLMToolCallDeltaEvent{0, "{\"x\":1}"}, LLMToolCallStartEvent{"c", "get_readiness", 0}},
              {"list_tags", "list_metrics", "get_readiness"}, false);
  EXPECT_EQ(reply.toolCalls, (std::vector<LLMToolCall>{{"c", "get_readiness", ""}, {"b", "list_metrics", ""}}));
}

TEST(StreamCollection, LiveTextIsPassedOnPieceByPiece) {
  std::vector<std::string> shown;
  const CollectedResponse reply =
      collect({LLMTextDeltaEvent{"Good "}, LLMTextDeltaEvent{""}, LLMThinkingDeltaEvent{"hidden"},
               LLMTextDeltaEvent{"morning"}, LLMDoneEvent{}},
              {}, true, &shown);
  EXPECT_EQ(shown, (std::vector<std::string>{"Good ", "morning"}));
  EXPECT_EQ(reply.text, "Good morning");
  EXPECT_TRUE(reply.streamedLive);
}

TEST(StreamCollection, CallsWrittenIntoTextOrReasoningAreRecoveredWhenToolsWereOffered) {
  const std::string hermes = R"(<tool_call>{"name":"list_tags","arguments":{}}</tool_call>)";
  struct Case {
    const char* name;
    Events events;
    std::set<std::string> offered;
    size_t calls;
    std::optional<std::string> debug;
    std::optional<std::string> warning;
  };
  const std::vector<Case> cases = {
      {"from the text", {LLMTextDeltaEvent{"Sure. " + hermes}}, {"list_tags"}, 1,
       "[LocalAgent] Recovered 1 tool call(s) from assistant text", std::nullopt},
      {"from the reasoning", {LLMThinkingDeltaEvent{hermes}, LLMTextDeltaEvent{"Checking."}}, {"list_tags"}, 1,
       "[LocalAgent] Recovered 1 tool call(s) from assistant reasoning", std::nullopt},
      {"not when tools were not offered", {LLMTextDeltaEvent{hermes}}, {}, 0, std::nullopt, std::nullopt},
      {"not of a tool that was not offered", {LLMTextDeltaEvent{hermes}}, {"list_metrics"}, 0, std::nullopt,
       "[LocalAgent] Assistant text looked like a tool call but could not be parsed. modelOutput=" + hermes},
      {"unparseable markup in the reasoning", {LLMThinkingDeltaEvent{"<tool_call>{broken"}}, {"list_tags"}, 0,
       std::nullopt,
       "[LocalAgent] Assistant reasoning looked like a tool call but could not be parsed. modelOutput=<tool_call>{broken"},
      {"structured calls win", {LLMToolCallStartEvent{"s", "list_tags", 0}, LLMTextDeltaEvent{hermes + hermes}},
       {"list_tags"}, 1, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AgentLogRecorder log;
    const CollectedResponse reply = collect(c.events, c.offered, false);
    EXPECT_EQ(reply.toolCalls.size(), c.calls);
    EXPECT_EQ(log.find(LocalAgentLogLevel::debug, "[LocalAgent] Recovered"), c.debug);
    EXPECT_EQ(log.find(LocalAgentLogLevel::warning, "[LocalAgent] Assistant"), c.warning);
  }
}

TEST(StreamCollection, StepOptionsForceToolsOnSmallModelsUntilAToolAnswered) {
  const auto user = LLMMessage::user("q");
  struct Case {
    const char* name;
    std::vector<LLMMessage> messages;
    bool offersTools;
    bool workarounds;
    LLMToolChoice choice;
    int maxTokens;
  };
  const std::vector<Case> cases = {
      {"first step", {user}, true, true, LLMToolChoice::required, 4096},
      {"after a failed tool", {user, LLMMessage::tool(R"({"error":"boom"})", "1")}, true, true, LLMToolChoice::required,
       4096},
      {"after a successful tool", {user, LLMMessage::tool(R"([{"a":1}])", "1")}, true, true, LLMToolChoice::automatic,
       4096},
      {"a tool message without content counts as success",
       {user, LLMMessage{LLMRole::tool, std::nullopt, std::nullopt, "1", std::nullopt, std::nullopt}}, true, true,
       LLMToolChoice::automatic, 4096},
      {"without workarounds", {user}, true, false, LLMToolChoice::automatic, 4096},
      {"without tools", {user}, false, true, LLMToolChoice::automatic, 16384},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LLMCompletionOptions options = stepCompletionOptions(c.messages, c.offersTools, c.workarounds, "r:1");
    EXPECT_EQ(options.toolChoice, c.choice);
    EXPECT_EQ(options.maxTokens, c.maxTokens);
    EXPECT_EQ(options.temperature, 0.1);
    EXPECT_EQ(options.xKestrunResponseId, "r:1");
  }
}

class StreamCollectionTurn : public AgentTurnHarness {};

TEST_F(StreamCollectionTurn, ACallFoundInTheReasoningRunsLikeAnyOther) {
  provider_->addReply({LLMThinkingDeltaEvent{R"(<tool_call>{"name":"list_metrics","arguments":{}}</tool_call>)"},
                       LLMDoneEvent{}});
  provider_->addTextReply("There are 40 metrics.");
  const TurnRun run = runTurn(request("which metric keys are there?"));
  ASSERT_EQ(run.types(), (Types{T::assistantMessageStart, T::toolInstruction, T::assistantTextDelta,
                                T::assistantMessageDone, T::done}));
  EXPECT_EQ(run.events[1].toolCallId, "call_text_0");
  EXPECT_EQ(run.events[1].tool, "list_metrics");
}

}  // namespace
}  // namespace kestrun::agent::turn_test
