// The agent core's per-step text work: shrinking a year-long metric result for the model, reading tool calls
// out of a long reply that never closes its tags, and building a prompt over a long history.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "core/local_agent_core/agent/context_trimmer.h"
#include "core/local_agent_core/agent/local_prompt_builder.h"
#include "core/local_agent_core/agent/text_tool_call_parser.h"
#include "core/local_agent_core/agent/tool_result_compaction.h"

namespace kestrun::agent {
namespace {

// Ten years of daily rows with six fields.
Json metricResult() {
  Json rows = Json::array();
  for (int day = 0; day < 3650; ++day)
    rows.push_back(Json{{"date", "2016-01-01+" + std::to_string(day)},
                        {"training.distance", 5000.0 + day % 97 * 13.5},
                        {"training.duration", 1800 + day % 61},
                        {"sleep.sleep_score", day % 5 == 0 ? Json(nullptr) : Json(70 + day % 30)},
                        {"sleep.duration", 25200.5 + day % 17},
                        {"integration", day % 2 ? "garmin" : "oura"}});
  return rows;
}

void BM_CompactAndToonEncodeMetricResult(benchmark::State& state) {
  const Json rows = metricResult();
  for (auto _ : state) {
    Json compact = encodeLargeUniformListsAsToon(compactResultForModel(rows));
    benchmark::DoNotOptimize(compact);
  }
}
BENCHMARK(BM_CompactAndToonEncodeMetricResult)->Unit(benchmark::kMillisecond);

// Uniform rows below the statistics limit go to TOON as they are.
void BM_ToonEncodeTwentyFiveRows(benchmark::State& state) {
  Json rows = metricResult();
  rows.erase(rows.begin() + 25, rows.end());
  for (auto _ : state) benchmark::DoNotOptimize(encodeLargeUniformListsAsToon(rows));
}
BENCHMARK(BM_ToonEncodeTwentyFiveRows)->Unit(benchmark::kMicrosecond);

// About 64 KB of reply with 200 "<tool_call>" tags that never close.
void BM_ParseAndStripUnclosedCalls(benchmark::State& state) {
  std::string reply;
  for (int i = 0; i < 200; ++i) reply += std::string(290, 'x') + "<tool_call>{\"name\":\"metric_query\",";
  const std::set<std::string> allowed{"metric_query", "list_metrics"};
  for (auto _ : state) {
    benchmark::DoNotOptimize(TextToolCallParser::tryParse(reply, allowed));
    benchmark::DoNotOptimize(TextToolCallParser::stripToolCallMarkup(reply));
  }
}
BENCHMARK(BM_ParseAndStripUnclosedCalls)->Unit(benchmark::kMillisecond);

void BM_BuildPromptAndTrimHistory(benchmark::State& state) {
  std::vector<LLMMessage> history;
  for (int i = 0; i < 200; ++i) {
    if (i % 4 == 3) {
      history.push_back(LLMMessage::tool(std::string(600, 'r'), "c" + std::to_string(i)));
    } else if (i % 4 == 2) {
      history.push_back(LLMMessage::assistant(std::nullopt, std::vector<LLMToolCall>{{"c" + std::to_string(i + 1), "metric_query", R"({"metrics":["sleep.duration"],"dateRange":{"type":"pastRolling7Days"}})"}}));
    } else {
      history.push_back(i % 2 ? LLMMessage::assistant(std::string(400, 'a')) : LLMMessage::user(std::string(120, 'u')));
    }
  }
  std::vector<PromptToolInfo> tools;
  for (const char* name : {"metric_query", "list_metrics", "run_code", "create_training_template", "list_tags",
                           "get_skill", "create_or_update_dashboard_widget"})
    tools.push_back({name, ""});
  const LocalPromptBuilder builder(nullptr, std::nullopt, nullptr, "Use kilometres.");
  const std::vector<std::string> integrations{"garmin", "oura"};
  const std::vector<std::string> sports{"running", "cycling"};
  for (auto _ : state) {
    const auto prompt = builder.buildPrompt(integrations, false, 16384, sports, tools, "chart my sleep and tag it");
    const int budget = 16384 - static_cast<int>(prompt.metadata.estTokens) - 500;
    benchmark::DoNotOptimize(ContextTrimmer::trim(history, budget / 4));
  }
}
BENCHMARK(BM_BuildPromptAndTrimHistory)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrun::agent
