#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/local_agent_core/agent/tool_result_interpreters.h"

namespace kestrun::agent {
namespace {

Json runCodeResult(Json returned) {
  return Json{{"status", "success"}, {"result", Json{{"success", true}, {"result", std::move(returned)}}}};
}

TEST(ResultInterpreter, FixedScriptsAndTemplatesAreAnsweredFromTheirResults) {
  const ToolResultInterpreterRegistry registry;
  const LLMToolCall runCode{"r", "run_code", "{}"};
  struct Case {
    const char* name;
    LLMToolCall call;
    Json result;
    std::optional<std::string> answer;
  };
  const std::vector<Case> cases = {
      {"running pace", runCode,
       runCodeResult({{"workoutCount", 4}, {"totalDistanceKm", 30.0}, {"avgPace", 5.5}}),
       "For the requested period: average running pace was 5.5 min/km, total distance was 30.0 km, across 4 runs."},
      {"steps chart", runCode,
       runCodeResult({{"period", "past 7 days"}, {"chart", {"2026-01-13: ## 2000", "2026-01-14: # 1000"}},
                      {"totalSteps", 3000}, {"averageSteps", 1500}, {"daysAt10k", 0}}),
       "Daily steps for past 7 days:\n\n2026-01-13: ## 2000\n2026-01-14: # 1000\n\nTotal: 3000 steps\nAverage: 1500 "
       "steps/day\nDays at or above 10k: 0"},
      {"steps data", runCode,
       runCodeResult({{"data", Json::array({Json{{"day", "Mon"}, {"steps", 12345}}, Json{{"date", "2026-01-14"}, {"steps", 499.9}},
                                            Json{{"steps", "many"}}, 7})},
                      {"goalMetDays", 1}, {"totalSteps", 12844}, {"avgSteps", 4281}, {"highestDay", "Mon"}}),
       "Daily steps:\n\nMon | ############ 12345\n2026-01-14 |  499\n |  0\n\nTotal: 12844 steps\nAverage: 4281 "
       "steps/day\nDays at or above 10k: 1\nHighest day: Mon"},
      {"a returned map of another shape", runCode, runCodeResult({{"answer", 42}}), std::nullopt},
      {"a failed delivery", runCode, Json{{"status", "error"}, {"result", {{"result", {{"avgPace", 1}, {"totalDistanceKm", 1}}}}}},
       std::nullopt},
      {"the third template, even when the tool failed", {"x_interval_template", "create_training_template", "{}"},
       Json{{"success", false}, {"error", "duplicate"}},
       "Created 3 running templates:\n\n- Easy Recovery Run: warm-up, easy Zone 1-2 active block, cool-down.\n"
       "- Tempo Run: warm-up, Zone 3 tempo/threshold active block, cool-down.\n"
       "- Speed Intervals: warm-up, Zone 4-5 high-intensity interval block, cool-down."},
      {"an earlier template", {"x_tempo_template", "create_training_template", "{}"}, Json{{"status", "success"}},
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(registry.interpret("anything", c.call, c.result, {}), c.answer);
  }
}

TEST(ResultInterpreter, TheYearComparisonNeedsBothYearsUnderTheLegacyName) {
  const ComparisonResultInterpreter interpreter;
  const std::string message = "Compare my running this year and last year";
  const Json thisYear{{"total_sessions", 40}, {"total_distance", 400.5}, {"total_duration", 2400}, {"avg_pace", 6.0}};
  const std::vector<LLMMessage> messages = {
      LLMMessage::tool(Json{{"metadata", thisYear}}.dump(), "q_current_year", "kestrun_query"),
      LLMMessage::tool("not json", "other", "kestrun_query"),
  };
  const Json lastYear = Json{{"status", "success"},
                             {"result", {{"metadata", {{"total_sessions", 30}, {"total_distance", 410}, {"total_duration", 2000},
                                                       {"avg_pace", 5.9}}}}}};
  const LLMToolCall previous{"q_previous_year", "kestrun_query", "{}"};
  EXPECT_EQ(interpreter.tryInterpret(message, previous, lastYear, messages),
            "Running year-over-year comparison:\n\n| Period | Sessions | Distance | Duration | Avg pace |\n"
            "| --- | ---: | ---: | ---: | ---: |\n"
            "| This year | 40 | 400.5 km | 2400 min | 6.0 min/km |\n"
            "| Last year | 30 | 410 km | 2000 min | 5.9 min/km |\n\n"
            "\nDistance change: -9.5 km.");
  // The pattern's own calls use the canonical name, so it stays silent for them.
  EXPECT_EQ(interpreter.tryInterpret(message, {"q_previous_year", "metric_query", "{}"}, lastYear, messages), std::nullopt);
  EXPECT_EQ(interpreter.tryInterpret(message, previous, Json{{"result", Json::array()}}, messages), std::nullopt);
  EXPECT_EQ(interpreter.tryInterpret(message, previous, lastYear, {}), std::nullopt);
}

}  // namespace
}  // namespace kestrun::agent
