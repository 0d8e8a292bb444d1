#include "core/local_agent_core/agent/tool_result_answers.h"

#include <nlohmann/json.hpp>

#include "core/common/json_fields.h"
#include "core/common/json_text.h"
#include "core/local_agent_core/agent/tool_result_compaction.h"
#include "core/local_agent_core/agent/tool_result_interpreters.h"
#include "core/local_agent_core/tools/tool_aliases.h"

namespace kestrun::agent {
namespace {

std::optional<std::string> visualizationAnswer(const LLMToolCall& call, const Json& result) {
  if (call.name != "run_code" || toolResultStatus(result) != "success") return std::nullopt;
  const Json* envelope = json_fields::present(result, "result");
  if (!envelope || !envelope->is_object()) return std::nullopt;
  const Json* emitted = json_fields::present(*envelope, "visualization_emitted");
  if (!emitted || *emitted != true) return std::nullopt;
  const Json* visualizations = json_fields::present(*envelope, "visualizations");
  if (!visualizations || !visualizations->is_array() || visualizations->size() == 1)
    return "Here is the generated visualization.";
  return "Here are the " + std::to_string(visualizations->size()) + " generated visualizations.";
}

// Small models make up an average from nothing when the query found no rows.
std::optional<std::string> emptyQueryAnswer(const LLMToolCall& call, const Json& result) {
  if (toCanonicalToolName(call.name) != "metric_query" || toolResultStatus(result) != "success") return std::nullopt;
  const Json* rows = json_fields::present(result, "result");
  if (!rows || !rows->is_array() || !rows->empty()) return std::nullopt;
  const Json args = call.parsedArguments();
  std::string answer = "I could not find any matching data";
  if (const Json* range = json_fields::present(args, "dateRange"); range && range->is_object())
    if (const Json* type = json_fields::present(*range, "type")) answer += " for " + valueToText(*type);
  if (const Json* metrics = json_fields::present(args, "metrics"); metrics && metrics->is_array()) {
    std::string names;
    for (const auto& metric : *metrics) names += (names.empty() ? "" : ", ") + valueToText(metric);
    answer += " (" + names + ")";
  }
  return answer + ", so I cannot calculate an average from the local results.";
}

}  // namespace

std::optional<std::string> directAnswerForToolResult(const std::string& message, const LLMToolCall& call,
                                                     const Json& result, const std::vector<LLMMessage>& messages,
                                                     const ToolResultInterpreterRegistry* interpreters) {
  if (auto answer = visualizationAnswer(call, result)) return answer;
  if (!interpreters) return std::nullopt;
  if (auto answer = interpreters->interpret(message, call, result, messages)) return answer;
  return emptyQueryAnswer(call, result);
}

Json toolResultPayloadForModel(const LLMToolCall& call, const Json& result) {
  const bool runCode = call.name == "run_code";
  if (toolResultStatus(result) == "success") {
    const Json* inner = json_fields::present(result, "result");
    const Json& payload = inner ? *inner : result;
    return encodeLargeUniformListsAsToon(runCode ? compactRunCodeForModel(payload) : compactResultForModel(payload));
  }
  if (runCode) return runCodeErrorForModel(result);
  const Json* error = json_fields::present(result, "error");
  return Json{{"error", error ? *error : Json("Tool execution failed")}};
}

}  // namespace kestrun::agent
