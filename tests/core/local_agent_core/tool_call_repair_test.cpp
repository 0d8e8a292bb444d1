#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "agent_turn_harness.h"
#include "core/local_agent_core/agent/tool_call_repair.h"

namespace kestrun::agent::turn_test {
namespace {

TEST(ToolCallRepair, MetricQueryArgumentsAreMendedWithTheWorkaroundsOn) {
  struct Case {
    const char* name;
    std::string message;
    std::string arguments;
    std::optional<std::string> repaired;  // nullopt: the call comes back unchanged
  };
  const std::vector<Case> cases = {
      {"longest ever in a named year", "what was my longest run ever in 2023",
       R"({"metrics":["training.distance"],"dateRange":{"type":"currentCalendarYear"}})",
       R"({"metrics":["training.distance"],"dateRange":{"type":"allTime"},"orderBy":"training.distance","orderDirection":"desc","limit":1})"},
      {"a named year", "how far did I run in 2024?", R"({"metrics":["training.distance"],"dateRange":{"type":"pastRolling7Days"}})",
       R"({"metrics":["training.distance"],"dateRange":{"type":"custom","start":"2024-01-01","end":"2024-12-31"}})"},
      {"a named year after 'for year'", "distance for year 2025", R"({"metrics":["training.distance"],"dateRange":{"type":"x"}})",
       R"({"metrics":["training.distance"],"dateRange":{"type":"custom","start":"2025-01-01","end":"2025-12-31"}})"},
      {"a year not named as the period", "2023 was great, how about this week?",
       R"({"metrics":["training.distance"],"dateRange":{"type":"currentCalendarWeek"}})", std::nullopt},
      {"a range with its own start keeps it", "distance in 2024",
       R"({"metrics":["training.distance"],"dateRange":{"type":"custom","start":"2024-03-01","end":"2024-04-01"}})",
       std::nullopt},
      {"'every' counts as 'ever'", "show every session", R"({"metrics":["training.distance"],"dateRange":{"type":"pastRolling7Days"}})",
       R"({"metrics":["training.distance"],"dateRange":{"type":"allTime"}})"},
      {"lowest gives ascending and keeps a given limit", "my lowest resting heart rate",
       R"({"metrics":["sleep.hr_min"],"limit":3})",
       R"({"metrics":["sleep.hr_min"],"limit":3,"orderBy":"sleep.hr_min","orderDirection":"asc"})"},
      {"an order already chosen stays", "my best pace", R"({"metrics":["training.pace_average"],"orderBy":"training.distance"})",
       std::nullopt},
      {"metrics as comma-separated text", "distance", R"({"metrics":"training.distance, ,training.duration"})",
       R"({"metrics":["training.distance","training.duration"]})"},
      {"metrics as the JSON text of a list", "distance", R"({"metrics":"[\"a.b\",\"c.d\"]"})",
       R"({"metrics":["a.b","c.d"]})"},
      {"filters with a colon and an equals sign", "runs",
       R"({"metrics":["training.distance"],"filters":"[{\"metric\":= \"training.type\",\"values\":[\"running\"]}]"})",
       R"({"metrics":["training.distance"],"filters":[{"metric":"training.type","values":["running"]}]})"},
      {"one filter object as text", "runs", R"({"metrics":["training.distance"],"filters":"{\"metric\":\"tags\"}"})",
       R"({"metrics":["training.distance"],"filters":[{"metric":"tags"}]})"},
      {"unparseable filters are dropped", "runs", R"({"metrics":["training.distance"],"filters":"type is running"})",
       R"({"metrics":["training.distance"]})"},
      {"a range name as text", "runs", R"({"metrics":["training.distance"],"dateRange":"pastRolling7Days"})",
       R"({"metrics":["training.distance"],"dateRange":{"type":"pastRolling7Days"}})"},
      {"a range object as text", "runs", R"({"metrics":["training.distance"],"dateRange":"{\"type\":\"allTime\"}"})",
       R"({"metrics":["training.distance"],"dateRange":{"type":"allTime"}})"},
      {"sport filters read the type", "runs",
       R"({"metrics":["training.distance"],"filters":[{"metric":"training.sport","values":["running"]},7]})",
       R"({"metrics":["training.distance"],"filters":[{"metric":"training.type","values":["running"]},{}]})"},
      {"metrics buried in filters are promoted", "hrv",
       R"({"metrics":"","filters":[{"metric":"hrv.avg"},{"metric":"training.type","values":["running"]},{"metric":"hrv.avg"},3]})",
       R"({"metrics":["hrv.avg"],"filters":[{"metric":"training.type","values":["running"]},{}]})"},
      {"promoted sleep metrics then lose the training filters", "sleep",
       R"({"filters":[{"metric":"sleep.duration"},{"metric":"training.type","values":["running"]}]})",
       R"({"filters":[],"metrics":["sleep.duration"]})"},
      {"a sleep query loses its training filters", "sleep",
       R"({"metrics":["sleep.duration"],"filters":[{"metric":"training.type","values":["running"]},{"metric":"tags","values":["x"]}]})",
       R"({"metrics":["sleep.duration"],"filters":[{"metric":"tags","values":["x"]}]})"},
      {"a range without a type becomes custom", "runs",
       R"({"metrics":["training.distance"],"dateRange":{"start":"2024-01-01","end":"2024-02-01"}})",
       R"({"metrics":["training.distance"],"dateRange":{"type":"custom","start":"2024-01-01","end":"2024-02-01"}})"},
      {"nothing to mend", "runs", R"({"metrics":["training.distance"],"dateRange":{"type":"allTime"}})", std::nullopt},
      {"arguments that do not parse", "my longest run ever", "{oops", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"metric_query", "kestrun_query"}) {
      const LLMToolCall call{"call_1", name, c.arguments};
      const LLMToolCall mended = ToolCallRepair::postProcessToolCall(c.message, call, true);
      EXPECT_EQ(mended.id, "call_1");
      EXPECT_EQ(mended.name, name);
      EXPECT_EQ(mended.arguments, c.repaired.value_or(c.arguments));
      // With the workarounds off nothing is rewritten.
      EXPECT_EQ(ToolCallRepair::postProcessToolCall(c.message, call, false), call);
    }
  }
}

TEST(ToolCallRepair, OnlyMetricQueriesAreTouchedAndEveryMendIsLogged) {
  AgentLogRecorder log;
  const LLMToolCall tags{"1", "list_tags", R"({"metrics":"a,b","dateRange":{"type":"x"}})"};
  EXPECT_EQ(ToolCallRepair::postProcessToolCall("my longest run ever", tags, true), tags);

  ToolCallRepair::postProcessToolCall("sleep", {"2", "metric_query", R"({"filters":[{"metric":"sleep.duration"},{"metric":"hrv.avg"}]})"}, true);
  ToolCallRepair::postProcessToolCall("runs", {"3", "metric_query", R"({"filters":"not json"})"}, true);
  EXPECT_EQ(log.find(LocalAgentLogLevel::debug, "[LocalAgent] Promoted"),
            "[LocalAgent] Promoted buried filter metric(s) to metrics: [sleep.duration, hrv.avg]");
  EXPECT_EQ(log.find(LocalAgentLogLevel::warning, "[LocalAgent] Stripping"),
            "[LocalAgent] Stripping unparseable filters: not json");
}

TEST(ToolCallRepair, RepeatedCallsAreDroppedByCanonicalNameAndSortedArguments) {
  const std::vector<LLMToolCall> calls = {
      {"1", "metric_query", R"({"metrics":["a.b"],"dateRange":{"type":"allTime","x":[{"b":1,"a":2}]}})"},
      {"2", "metric_query", R"({"dateRange":{"x":[{"a":2,"b":1}],"type":"allTime"},"metrics":["a.b"]})"},
      {"3", "kestrun_query", R"({"metrics":["a.b"],"dateRange":{"type":"allTime","x":[{"a":2,"b":1}]}})"},
      {"4", "metric_query", R"({"metrics":["b.a","a.b"],"dateRange":{"type":"allTime"}})"},
      {"5", "list_tags", "not json"},
      {"6", "list_tags", "{}"},
      {"7", "list_metrics", "{}"},
  };
  std::vector<std::string> kept;
  for (const auto& call : ToolCallRepair::deduplicateToolCalls(calls)) kept.push_back(call.id);
  EXPECT_EQ(kept, (std::vector<std::string>{"1", "4", "5", "7"}));
}

class ToolCallRepairTurn : public AgentTurnHarness {};

TEST_F(ToolCallRepairTurn, TheTurnAnnouncesTheMendedCall) {
  provider_->addToolCallReply("call_1", "metric_query",
                              R"({"metrics":["training.distance"],"dateRange":{"type":"currentCalendarYear"}})");
  answer_ = [](const AgentEvent&) { return successResult(Json::array({Json{{"training.distance", 42195}}})); };
  provider_->addTextReply("Your longest run was a marathon.");
  const TurnRun run = runTurn(request("what was my longest run ever in 2023"));
  const auto instructions = run.ofType(T::toolInstruction);
  ASSERT_EQ(instructions.size(), 1u);
  EXPECT_EQ(instructions[0].arguments, (Json{{"metrics", {"training.distance"}},
                                             {"dateRange", {{"type", "allTime"}}},
                                             {"orderBy", "training.distance"},
                                             {"orderDirection", "desc"},
                                             {"limit", 1}}));

  // Without the workarounds the model's call runs as it was written.
  provider_ = std::make_shared<test::FakeLlmProvider>();
  makeLoop(plainModel());
  provider_->addToolCallReply("call_1", "metric_query",
                              R"({"metrics":["training.distance"],"dateRange":{"type":"currentCalendarYear"}})");
  provider_->addTextReply("ok");
  const TurnRun plain = runTurn(request("what was my longest run ever in 2023"));
  EXPECT_EQ(plain.ofType(T::toolInstruction).at(0).arguments,
            (Json{{"metrics", {"training.distance"}}, {"dateRange", {{"type", "currentCalendarYear"}}}}));
}

}  // namespace
}  // namespace kestrun::agent::turn_test
