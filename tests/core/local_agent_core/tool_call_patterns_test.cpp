#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "agent_turn_harness.h"
#include "core/local_agent_core/agent/tool_call_patterns.h"
#include "core/local_agent_core/tools/date_range_args.h"

namespace kestrun::agent::turn_test {
namespace {

std::vector<std::string> idsOf(const std::vector<LLMToolCall>& calls) {
  std::vector<std::string> ids;
  for (const auto& call : calls) ids.push_back(call.id + " " + call.name);
  return ids;
}

// The object literal that follows `key` in a generated script, read as JSON.
Json scriptObjectAfter(const std::string& code, const std::string& key) {
  const size_t at = code.find(key);
  if (at == std::string::npos) return nullptr;
  const size_t open = code.find('{', at);
  return Json::parse(code.substr(open, code.find('}', open) - open + 1), nullptr, false);
}

class CallPatternTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>(DateTime::local(2026, 1, 14, 23, 59));
  ToolCallPatternRegistry registry_{clock_};
  LLMToolCall query_{"c1", "metric_query", R"({"metrics":["training.distance"]})"};
};

TEST_F(CallPatternTest, KnownRequestsBecomeFixedCalls) {
  struct Case {
    const char* name;
    std::string message;
    LLMToolCall call;
    std::optional<std::vector<std::string>> calls;
  };
  const std::vector<Case> cases = {
      {"a running comparison", "Compare my running this year and last year", query_,
       std::vector<std::string>{"c1_sport_types list_sport_types", "c1_current_year metric_query",
                                "c1_previous_year metric_query"}},
      {"the comparison only replaces queries", "Compare my running this year and last year",
       {"c1", "run_code", R"({"code":"x"})"}, std::nullopt},
      {"a running workout", "make me a running workout", query_,
       std::vector<std::string>{"c1_easy_template create_training_template", "c1_tempo_template create_training_template",
                                "c1_interval_template create_training_template"}},
      {"a running chart is no workout", "make me a running chart", query_, std::nullopt},
      {"any template call in a message about runs", "add my long run to the plan",
       {"c1", "create_training_template", "{}"},
       std::vector<std::string>{"c1_easy_template create_training_template", "c1_tempo_template create_training_template",
                                "c1_interval_template create_training_template"}},
      {"a calculation", "calculate my average daily steps", query_, std::vector<std::string>{"c1 run_code"}},
      {"a calculation through the legacy name", "calculate my total running distance",
       {"c1", "kestrun_query", "{}"}, std::vector<std::string>{"c1 run_code"}},
      {"no pattern", "how did I sleep", query_, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto calls = registry_.normalize(c.message, c.call);
    EXPECT_EQ(calls ? std::optional(idsOf(*calls)) : std::nullopt, c.calls);
  }
}

TEST_F(CallPatternTest, TheYearQueriesAndTemplatesHaveTheirFixedArguments) {
  const auto comparison = *registry_.normalize("running this year vs last year", query_);
  EXPECT_EQ(comparison[0].arguments, "{}");
  EXPECT_EQ(comparison[2].arguments,
            R"({"dateRange":{"type":"previousCalendarYear"},"metrics":["training.distance","training.duration",)"
            R"("training.pace_average","training.hr_average","training.type"],)"
            R"("filters":[{"metric":"training.type","comparison":"=","values":["running"]}]})");
  const auto templates = *registry_.normalize("build a run session", query_);
  EXPECT_EQ(templates[1].arguments,
            R"({"title":"Tempo Run","workoutType":"run","structure":[)"
            R"({"name":"Warm up","durationMinutes":10,"intensityClass":"warmUp","intensityTarget":"easy Zone 1-2"},)"
            R"({"name":"Tempo Run","durationMinutes":25,"intensityClass":"active","intensityTarget":"Zone 3 tempo / threshold"},)"
            R"({"name":"Cool down","durationMinutes":10,"intensityClass":"coolDown","intensityTarget":"easy Zone 1"}]})");
}

TEST_F(CallPatternTest, TheRunningPaceScriptQueriesTheFourteenDaysUpToToday) {
  const auto calls = *registry_.normalize("calculate my average running pace", query_);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].id, "c1");
  const Json args = Json::parse(calls[0].arguments);
  EXPECT_EQ(args["mode"], "data");
  const std::string code = args["code"];
  const Json range = scriptObjectAfter(code, "dateRange:");
  EXPECT_EQ(range, (Json{{"type", "custom"}, {"start", "2026-01-01"}, {"end", "2026-01-14"}}));
  EXPECT_EQ(tryCoerceKestrunDateRangeArg(range), range);
  EXPECT_NE(code.find("\"period\": \"past 14 days\""), std::string::npos);
  EXPECT_EQ(code.find("pastRolling14days"), std::string::npos);
  EXPECT_NE(code.find("Future<Map<String, dynamic>> main() async"), std::string::npos);

  // The steps script keeps its rolling week; nothing of the message reaches either script.
  const std::string steps =
      Json::parse(registry_.normalize("calculate my average daily steps \"); exit(", query_)->at(0).arguments)["code"];
  EXPECT_EQ(scriptObjectAfter(steps, "dateRange:"), (Json{{"type", "pastRolling7Days"}}));
  EXPECT_NE(steps.find("\"daysAt10k\": daysAt10k"), std::string::npos);
  EXPECT_EQ(steps.find("exit("), std::string::npos);
}

class CallPatternTurn : public AgentTurnHarness {};

TEST_F(CallPatternTurn, PatternsRunOnlyWithTheWorkaroundsOn) {
  provider_->addToolCallReply("q", "metric_query", R"({"metrics":["training.pace_average"],"dateRange":{"type":"allTime"}})");
  answer_ = [](const AgentEvent&) {
    return successResult(Json{{"success", true},
                              {"result", Json{{"period", "past 14 days"}, {"workoutCount", 3}, {"totalDistanceKm", 21.5},
                                              {"avgPace", 5.25}}}});
  };
  const TurnRun run = runTurn(request("calculate my average running pace"));
  ASSERT_EQ(run.ofType(T::toolInstruction).size(), 1u);
  EXPECT_EQ(run.ofType(T::toolInstruction)[0].tool, "run_code");
  EXPECT_EQ(run.ofType(T::toolInstruction)[0].toolCallId, "q");
  EXPECT_EQ(run.text(), "For past 14 days: average running pace was 5.25 min/km, total distance was 21.5 km, across 3 runs.");

  makeLoop(plainModel());
  provider_->addToolCallReply("q", "metric_query", R"({"metrics":["training.pace_average"],"dateRange":{"type":"allTime"}})");
  provider_->addTextReply("About 5:15 per km.");
  const TurnRun plain = runTurn(request("calculate my average running pace"));
  EXPECT_EQ(plain.ofType(T::toolInstruction).at(0).tool, "metric_query");
  EXPECT_EQ(plain.text(), "About 5:15 per km.");
}

}  // namespace
}  // namespace kestrun::agent::turn_test
