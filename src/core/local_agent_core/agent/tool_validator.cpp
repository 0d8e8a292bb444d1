#include "core/local_agent_core/agent/tool_validator.h"

#include <algorithm>
#include <array>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/common/json_text.h"
#include "core/common/text.h"
#include "core/local_agent_core/tools/date_range_args.h"

namespace kestrun::agent {
namespace {

constexpr std::array<std::string_view, 12> kMetricDomains{"sleep",  "training", "activity", "stress", "hrv",   "heart",
                                                          "health", "oura",     "polar",    "garmin", "source", "custom"};

struct SemanticResult {
  std::vector<std::string> errors;
  std::vector<std::string> suggestions;

  void fail(std::string error, std::optional<std::string> suggestion = std::nullopt) {
    errors.push_back(std::move(error));
    if (suggestion) suggestions.push_back(std::move(*suggestion));
  }
  bool isValid() const { return errors.empty(); }
  std::string formatForModel() const {
    std::string out;
    for (const auto& e : errors) out += (out.empty() ? "" : "\n") + ("ERROR: " + e);
    for (const auto& s : suggestions) out += (out.empty() ? "" : "\n") + ("SUGGESTION: " + s);
    return out;
  }
};

void checkMetricKey(const std::string& key, SemanticResult& result) {
  if (key.rfind("custom.", 0) == 0) return;
  const size_t dot = key.find('.');
  if (dot == std::string::npos || dot == 0) {
    result.fail("Metric \"" + key + "\" must use domain.field format.", "Use keys like sleep.duration or training.distance.");
    return;
  }
  const std::string domain = key.substr(0, dot);
  for (auto known : kMetricDomains)
    if (known == domain) return;
  result.fail("Unknown metric domain \"" + domain + "\" in \"" + key + "\".",
              "Use a known domain (sleep, training, activity, etc.) or prefix custom metrics with \"custom.\".");
}

bool isYearText(const Json& value) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  return text.size() == 4 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void checkFilter(const Json& filter, SemanticResult& result) {
  const auto metric = filter.find("metric");
  if (metric != filter.end() && metric->is_string()) checkMetricKey(metric->get<std::string>(), result);
  const auto values = filter.find("values");
  if (values == filter.end() || !values->is_array()) return;
  for (const auto& value : *values)
    if (isYearText(value)) {
      const std::string name = metric == filter.end() ? "null" : valueToText(*metric);
      result.fail("Filtering \"" + name + "\" with year string \"" + value.get<std::string>() +
                      "\" will not match data. Use a full date or a dateRange instead.",
                  "For year comparisons, use dateRange types like currentCalendarYear.");
      return;
    }
}

void checkFilters(const Json& holder, SemanticResult& result) {
  const auto filters = holder.find("filters");
  if (filters == holder.end() || !filters->is_array()) return;
  for (const auto& filter : *filters)
    if (filter.is_object()) checkFilter(filter, result);
}

void checkDateRange(const Json& holder, SemanticResult& result) {
  const auto range = holder.find("dateRange");
  if (range == holder.end() || range->is_null() || tryCoerceKestrunDateRangeArg(*range)) return;
  result.fail(describeInvalidKestrunDateRange(*range),
              R"(Use a predefined type like {"type": "pastRolling7Days"} or an explicit {"start": ..., "end": ...} range.)");
}

void checkQuery(const Json& args, SemanticResult& result) {
  if (const auto metrics = args.find("metrics"); metrics != args.end() && metrics->is_array())
    for (const auto& metric : *metrics)
      if (metric.is_string()) checkMetricKey(metric.get<std::string>(), result);
  checkFilters(args, result);
  checkDateRange(args, result);
}

bool blankText(const Json* value) {
  return !value || value->is_null() || (value->is_string() && value->get_ref<const std::string&>().empty());
}

const Json* member(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

void checkWidget(const Json& widget, SemanticResult& result) {
  if (const Json* presentation = member(widget, "presentation"); presentation && presentation->is_object()) {
    const Json* view = member(*presentation, "view");
    if (view && *view == "clockGraph" && blankText(member(*presentation, "viewMode")))
      result.fail("clockGraph presentation is missing presentation.viewMode.",
                  "Set presentation.viewMode to one of: sleepPhases, sleepStartTime, sleepEndTime, sleepStartAndEnd.");
  }
  const Json* data = member(widget, "data");
  if (!data || !data->is_object()) return;
  const Json* type = member(*data, "type");
  if (blankText(type)) {
    result.fail("Widget is missing required field \"data.type\".",
                R"(Set data.type to "metricsQuery", "entitySelection", or "staticContent" based on the widget view.)");
    return;
  }
  const std::string typeText = type->is_string() ? type->get<std::string>() : type->dump();
  if (typeText != "metricsQuery" && typeText != "entitySelection" && typeText != "staticContent") {
    result.fail("Invalid data.type \"" + typeText + R"(". Must be one of: "metricsQuery", "entitySelection", "staticContent".)");
    return;
  }
  if (typeText != "metricsQuery") return;
  if (const Json* metrics = member(*data, "metrics"); metrics && metrics->is_array())
    for (const auto& metric : *metrics) {
      if (!metric.is_object()) continue;
      if (const Json* key = member(metric, "metric"); key && key->is_string()) checkMetricKey(key->get<std::string>(), result);
      checkFilters(metric, result);
    }
  checkFilters(*data, result);
  checkDateRange(*data, result);
}

SemanticResult semanticChecks(const std::string& name, const Json& args) {
  SemanticResult result;
  if (name == "kestrun_query") {
    checkQuery(args, result);
  } else if (name == "create_or_update_dashboard_widget") {
    std::optional<Json> widget;
    if (const Json* given = member(args, "kestrun_widget")) {
      if (given->is_object())
        widget = *given;
      else if (given->is_string())
        if (Json decoded = Json::parse(given->get<std::string>(), nullptr, false); decoded.is_object()) widget = decoded;
    }
    if (widget)
      checkWidget(*widget, result);
    else
      result.fail("Missing or invalid \"kestrun_widget\" object.", "Provide kestrun_widget as a JSON object with presentation and data.");
  } else if (name == "run_code") {
    const Json* code = member(args, "code");
    if (!code || !code->is_string() || trimmed(code->get<std::string>()).empty())
      result.fail("run_code requires non-empty \"code\".");
    if (const Json* mode = member(args, "mode"); mode && !mode->is_null() && !mode->is_string())
      result.fail("run_code \"mode\" must be a string when provided.");
  }
  return result;
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& name : names) out += (out.empty() ? "" : ", ") + name;
  return out;
}

}  // namespace

std::string ToolCallValidationResult::debugString() const { return isValid ? "Valid" : "Invalid: " + error.value_or(""); }

ToolCallValidationResult ToolValidator::validate(const LLMToolCall& call, const MCPToolSchema* schema) const {
  try {
    if (!host_.isToolRegistered(call.name) && !host_.isToolRegistered("mcp." + call.name))
      return ToolCallValidationResult::invalid("Unknown tool: " + call.name +
                                               ". Available tools: " + joined(host_.registeredToolNames()));
    const size_t length = utf16Length(call.arguments);
    if (length > kMaxArgumentsLength)
      return ToolCallValidationResult::invalid("Arguments too large (" + std::to_string(length) + " chars, max " +
                                               std::to_string(kMaxArgumentsLength) + ")");
    Json args;
    try {
      args = Json::parse(call.arguments);
    } catch (const std::exception& e) {
      return ToolCallValidationResult::invalid("Invalid JSON in arguments for " + call.name + ": " + e.what());
    }
    if (!args.is_object())
      return ToolCallValidationResult::invalid("Invalid JSON in arguments for " + call.name +
                                               ": the arguments are a JSON " + args.type_name() + ", not an object");
    if (schema && schema->required)
      for (const auto& field : *schema->required)
        if (!args.contains(field)) return ToolCallValidationResult::invalid("Missing required field: " + field);
    const std::string name = call.name.rfind("mcp.", 0) == 0 ? call.name.substr(4) : call.name;
    const SemanticResult semantic = semanticChecks(name, args);
    if (semantic.isValid()) return ToolCallValidationResult::valid();
    return ToolCallValidationResult::invalid(semantic.formatForModel());
  } catch (const std::exception& e) {
    return ToolCallValidationResult::invalid(std::string("Tool call could not be checked: ") + e.what());
  }
}

std::string ToolValidator::buildCorrectionMessage(const LLMToolCall& call, const std::string& error,
                                                  const MCPToolSchema* schema) {
  return "Invalid arguments for " + call.name + ": " + error + ". Expected schema: " + describeSchema(schema) +
         ". Please try again with correct arguments.";
}

}  // namespace kestrun::agent
