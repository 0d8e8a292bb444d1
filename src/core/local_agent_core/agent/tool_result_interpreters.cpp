#include "core/local_agent_core/agent/tool_result_interpreters.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "core/common/json_fields.h"
#include "core/common/json_text.h"
#include "core/common/text.h"

namespace kestrun::agent {
namespace {

// A value as the result holds it: texts unchanged, numbers in their plain form, a missing one as "null".
std::string plain(const Json& object, const char* key) {
  const Json* value = json_fields::present(object, key);
  return value ? valueToText(*value) : "null";
}

std::string plainOr(const Json& object, const char* key, const char* fallback) {
  const Json* value = json_fields::present(object, key);
  return value ? valueToText(*value) : fallback;
}

bool hasKeys(const Json& object, const char* a, const char* b) { return object.contains(a) && object.contains(b); }

std::string hashes(double steps) { return std::string(static_cast<size_t>(std::max(0L, std::lround(steps / 1000))), '#'); }

std::string tableRow(const char* label, const Json& figures) {
  return std::string("| ") + label + " | " + plain(figures, "total_sessions") + " | " + plain(figures, "total_distance") +
         " km | " + plain(figures, "total_duration") + " min | " + plain(figures, "avg_pace") + " min/km |";
}

// The newest legacy-named query result that carries summary figures.
std::optional<Json> thisYearFigures(const std::vector<LLMMessage>& messages) {
  for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
    if (it->role != LLMRole::tool || it->toolName != "kestrun_query" || !it->content) continue;
    const Json content = Json::parse(*it->content, nullptr, false);
    if (const Json* metadata = json_fields::present(content, "metadata"); metadata && metadata->is_object()) return *metadata;
  }
  return std::nullopt;
}

std::string stepsLines(const Json& data) {
  std::string out;
  if (!data.is_array()) return out;
  for (const auto& item : data) {
    if (!item.is_object()) continue;
    const Json* label = json_fields::present(item, "day");
    if (!label) label = json_fields::present(item, "date");
    const Json* stepsValue = json_fields::present(item, "steps");
    const int64_t steps = stepsValue && stepsValue->is_number() ? static_cast<int64_t>(stepsValue->get<double>()) : 0;
    if (!out.empty()) out += "\n";
    out += (label ? valueToText(*label) : "") + " | " + hashes(static_cast<double>(steps)) + " " + std::to_string(steps);
  }
  return out;
}

}  // namespace

std::string toolResultStatus(const Json& result) {
  const Json* status = json_fields::present(result, "status");
  return status ? valueToText(*status) : "success";
}

std::optional<std::string> TemplateResultInterpreter::tryInterpret(const std::string&, const LLMToolCall& call,
                                                                   const Json& result,
                                                                   const std::vector<LLMMessage>&) const {
  if (call.name != "create_training_template" || !textContains(call.id, "interval_template") ||
      toolResultStatus(result) != "success")
    return std::nullopt;
  return "Created 3 running templates:\n\n"
         "- Easy Recovery Run: warm-up, easy Zone 1-2 active block, cool-down.\n"
         "- Tempo Run: warm-up, Zone 3 tempo/threshold active block, cool-down.\n"
         "- Speed Intervals: warm-up, Zone 4-5 high-intensity interval block, cool-down.";
}

std::optional<std::string> ComparisonResultInterpreter::tryInterpret(const std::string& message, const LLMToolCall& call,
                                                                     const Json& result,
                                                                     const std::vector<LLMMessage>& messages) const {
  const std::string lower = asciiLower(message);
  if (!textContains(lower, "running") || !textContains(lower, "this year") || !textContains(lower, "last year") ||
      call.name != "kestrun_query" || !textContains(call.id, "previous_year"))
    return std::nullopt;
  const std::optional<Json> thisYear = thisYearFigures(messages);
  Json lastYear = Json::object();
  if (const Json* inner = json_fields::present(result, "result"); inner && inner->is_object())
    if (const Json* metadata = json_fields::present(*inner, "metadata"); metadata && metadata->is_object()) lastYear = *metadata;
  if (!thisYear || lastYear.empty()) return std::nullopt;

  std::string change;
  const Json* now = json_fields::present(*thisYear, "total_distance");
  const Json* before = json_fields::present(lastYear, "total_distance");
  if (now && before && now->is_number() && before->is_number()) {
    const double delta = now->get<double>() - before->get<double>();
    change = "\nDistance change: " + std::string(delta >= 0 ? "+" : "") + oneDecimal(delta) + " km.";
  }
  return "Running year-over-year comparison:\n\n| Period | Sessions | Distance | Duration | Avg pace |\n"
         "| --- | ---: | ---: | ---: | ---: |\n" +
         tableRow("This year", *thisYear) + "\n" + tableRow("Last year", lastYear) + "\n\n" + change;
}

std::optional<std::string> RunCodeResultInterpreter::tryInterpret(const std::string&, const LLMToolCall& call,
                                                                  const Json& result,
                                                                  const std::vector<LLMMessage>&) const {
  if (call.name != "run_code" || toolResultStatus(result) != "success") return std::nullopt;
  const Json* envelope = json_fields::present(result, "result");
  const Json* returned = envelope ? json_fields::present(*envelope, "result") : nullptr;
  if (!envelope || !envelope->is_object() || !returned || !returned->is_object()) return std::nullopt;
  const Json& r = *returned;
  if (hasKeys(r, "avgPace", "totalDistanceKm"))
    return "For " + plainOr(r, "period", "the requested period") + ": average running pace was " + plain(r, "avgPace") +
           " min/km, total distance was " + plain(r, "totalDistanceKm") + " km, across " + plain(r, "workoutCount") +
           " runs.";
  if (hasKeys(r, "chart", "daysAt10k")) {
    std::string chart;
    if (const Json* items = json_fields::present(r, "chart"); items && items->is_array())
      for (const auto& item : *items) chart += (chart.empty() ? "" : "\n") + valueToText(item);
    return "Daily steps for " + plainOr(r, "period", "the requested period") + ":\n\n" + chart + "\n\nTotal: " +
           plain(r, "totalSteps") + " steps\nAverage: " + plain(r, "averageSteps") +
           " steps/day\nDays at or above 10k: " + plain(r, "daysAt10k");
  }
  if (hasKeys(r, "data", "goalMetDays")) {
    const Json* data = json_fields::present(r, "data");
    return plainOr(r, "title", "Daily steps") + ":\n\n" + (data ? stepsLines(*data) : "") + "\n\nTotal: " +
           plain(r, "totalSteps") + " steps\nAverage: " + plain(r, "avgSteps") + " steps/day\nDays at or above 10k: " +
           plain(r, "goalMetDays") + "\nHighest day: " + plain(r, "highestDay");
  }
  return std::nullopt;
}

ToolResultInterpreterRegistry::ToolResultInterpreterRegistry() {
  interpreters_.push_back(std::make_unique<TemplateResultInterpreter>());
  interpreters_.push_back(std::make_unique<ComparisonResultInterpreter>());
  interpreters_.push_back(std::make_unique<RunCodeResultInterpreter>());
}

std::optional<std::string> ToolResultInterpreterRegistry::interpret(const std::string& message, const LLMToolCall& call,
                                                                    const Json& result,
                                                                    const std::vector<LLMMessage>& messages) const {
  for (const auto& interpreter : interpreters_)
    if (auto text = interpreter->tryInterpret(message, call, result, messages)) return text;
  return std::nullopt;
}

}  // namespace kestrun::agent
