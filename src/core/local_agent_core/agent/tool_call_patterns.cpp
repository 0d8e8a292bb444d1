#include "core/local_agent_core/agent/tool_call_patterns.h"

#include <nlohmann/json.hpp>

#include "core/common/date_helpers.h"
#include "core/common/text.h"
#include "core/kernel/clock.h"
#include "core/local_agent_core/agent/context_trimmer.h"
#include "core/local_agent_core/tools/tool_aliases.h"

namespace kestrun::agent {
namespace {

bool mentionsAll(const std::string& lower, std::initializer_list<std::string_view> words) {
  for (auto word : words)
    if (!textContains(lower, word)) return false;
  return true;
}
bool mentionsAny(const std::string& lower, std::initializer_list<std::string_view> words) {
  for (auto word : words)
    if (textContains(lower, word)) return true;
  return false;
}

LLMToolCall callOf(std::string id, std::string name, const Json& arguments) {
  return {std::move(id), std::move(name), arguments.dump()};
}

Json yearQuery(const char* rangeType) {
  return Json{{"dateRange", {{"type", rangeType}}},
              {"metrics", {"training.distance", "training.duration", "training.pace_average", "training.hr_average",
                           "training.type"}},
              {"filters", Json::array({Json{{"metric", "training.type"}, {"comparison", "="}, {"values", {"running"}}}})}};
}

Json templateArguments(const char* title, const char* intensityClass, const char* target) {
  auto step = [](const char* name, int minutes, const char* cls, const char* intensity) {
    return Json{{"name", name}, {"durationMinutes", minutes}, {"intensityClass", cls}, {"intensityTarget", intensity}};
  };
  return Json{{"title", title},
              {"workoutType", "run"},
              {"structure", Json::array({step("Warm up", 10, "warmUp", "easy Zone 1-2"),
                                         step(title, 25, intensityClass, target),
                                         step("Cool down", 10, "coolDown", "easy Zone 1")})}};
}

constexpr const char* kDailyStepsScript = R"(Future<Map<String, dynamic>> main() async {
  final rows = await metric_query(
    metrics: ["activity.steps"],
    dateRange: {"type": "pastRolling7Days"},
  );
  num total = 0;
  int daysAt10k = 0;
  final chart = <String>[];
  for (final row in rows) {
    final num steps = row["activity.steps"] ?? 0;
    total += steps;
    if (steps >= 10000) {
      daysAt10k++;
    }
    chart.add("${row["date"]}: ${"#" * (steps / 1000).round()} ${steps.round()}");
  }
  return {
    "period": "past 7 days",
    "totalSteps": total.round(),
    "averageSteps": rows.isEmpty ? 0 : (total / rows.length).round(),
    "daysAt10k": daysAt10k,
    "chart": chart,
  };
}
)";

// The range is written out as dates: the 14 days up to and including today.
std::string runningPaceScript(const std::string& start, const std::string& end) {
  return R"(Future<Map<String, dynamic>> main() async {
  final rows = await metric_query(
    metrics: ["training.distance", "training.duration", "training.type"],
    dateRange: {"type": "custom", "start": ")" +
         start + R"(", "end": ")" + end + R"("},
    filters: [
      {"metric": "training.type", "comparison": "=", "values": ["running"]},
    ],
  );
  num distance = 0;
  num duration = 0;
  for (final row in rows) {
    distance += row["training.distance"] ?? 0;
    duration += row["training.duration"] ?? 0;
  }
  final km = distance / 1000;
  return {
    "period": "past 14 days",
    "workoutCount": rows.length,
    "totalDistanceKm": km,
    "avgPace": distance == 0 ? 0 : (duration / 60) / km,
  };
}
)";
}

}  // namespace

std::optional<std::vector<LLMToolCall>> ComparisonPattern::tryMatch(const std::string& message,
                                                                    const LLMToolCall& call) const {
  if (toCanonicalToolName(call.name) != "metric_query" ||
      !mentionsAll(asciiLower(message), {"running", "this year", "last year"}))
    return std::nullopt;
  return std::vector<LLMToolCall>{callOf(call.id + "_sport_types", "list_sport_types", Json::object()),
                                  callOf(call.id + "_current_year", "metric_query", yearQuery("currentCalendarYear")),
                                  callOf(call.id + "_previous_year", "metric_query", yearQuery("previousCalendarYear"))};
}

std::optional<std::vector<LLMToolCall>> TemplatePattern::tryMatch(const std::string& message,
                                                                  const LLMToolCall& call) const {
  const std::string lower = asciiLower(message);
  if (!textContains(lower, "run")) return std::nullopt;
  const std::string name = toCanonicalToolName(call.name);
  const bool asked = name == "create_training_template" ||
                     (name == "metric_query" && mentionsAny(lower, {"create", "build", "make"}) &&
                      mentionsAny(lower, {"template", "workout", "session"}) &&
                      !LocalQueryClassifier::isGraphRequest(message));
  if (!asked) return std::nullopt;
  return std::vector<LLMToolCall>{
      callOf(call.id + "_easy_template", "create_training_template",
             templateArguments("Easy Recovery Run", "active", "Zone 1-2 easy")),
      callOf(call.id + "_tempo_template", "create_training_template",
             templateArguments("Tempo Run", "active", "Zone 3 tempo / threshold")),
      callOf(call.id + "_interval_template", "create_training_template",
             templateArguments("Speed Intervals", "active", "Zone 4-5 high intensity"))};
}

std::optional<std::vector<LLMToolCall>> RunCodePattern::tryMatch(const std::string& message,
                                                                 const LLMToolCall& call) const {
  const std::string lower = asciiLower(message);
  if (toCanonicalToolName(call.name) != "metric_query" || !textContains(lower, "calculate") ||
      !mentionsAny(lower, {"average", "total"}))
    return std::nullopt;
  std::string code;
  if (textContains(lower, "daily steps")) {
    code = kDailyStepsScript;
  } else {
    const DateTime today = (clock_ ? clock_->now() : kestrun::clock().now()).toLocal();
    code = runningPaceScript(formatDate(today.addDays(-13)), formatDate(today));
  }
  return std::vector<LLMToolCall>{callOf(call.id, "run_code", Json{{"mode", "data"}, {"code", code}})};
}

ToolCallPatternRegistry::ToolCallPatternRegistry(std::shared_ptr<const Clock> clock) {
  patterns_.push_back(std::make_unique<ComparisonPattern>());
  patterns_.push_back(std::make_unique<TemplatePattern>());
  patterns_.push_back(std::make_unique<RunCodePattern>(std::move(clock)));
}

std::optional<std::vector<LLMToolCall>> ToolCallPatternRegistry::normalize(const std::string& message,
                                                                           const LLMToolCall& call) const {
  for (const auto& pattern : patterns_)
    if (auto calls = pattern->tryMatch(message, call)) return calls;
  return std::nullopt;
}

}  // namespace kestrun::agent
