#include "core/features/scripting/evaluator/script_evaluator.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/common/data_points.h"
#include "core/features/scripting/errors/script_error_message_formatter.h"
#include "core/features/scripting/evaluator/script_run.h"
#include "core/features/scripting/evaluator/script_value_conversion.h"
#include "core/features/scripting/tools/custom_script_tool_wrappers.h"
#include "core/features/scripting/tools/script_tool_host.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

using Formatter = ScriptErrorMessageFormatter;

std::string wholeSeconds(std::chrono::milliseconds timeout) {
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout).count());
}

// The text form of an exception raised with this message, as the error texts read it.
std::string exceptionText(const std::string& message) { return "Exception: " + message; }

void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// The run's map merged into a copy of the enriched input: script outputs replace inputs of the same name.
Json mergedInto(Json row, const Json& outputs) {
  for (auto it = outputs.begin(); it != outputs.end(); ++it) row[it.key()] = it.value();
  return row;
}

std::optional<DateTime> rowDate(const Json& row) {
  try {
    return getSuitableDateTimeFromDataPoint(row);
  } catch (const std::exception&) {
    return std::nullopt;  // a date text that does not parse: the row has no date
  }
}

// Earliest first; a row without a date compares equal to every row. That is no strict ordering, so the
// rows are merged by hand rather than handed to std::sort.
std::vector<Json> sortedByDate(std::vector<Json> rows) {
  std::vector<std::optional<DateTime>> dates;
  dates.reserve(rows.size());
  for (const auto& row : rows) dates.push_back(rowDate(row));
  const auto before = [&](size_t a, size_t b) { return dates[a] && dates[b] && *dates[a] < *dates[b]; };
  std::vector<size_t> order(rows.size()), merged(rows.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  for (size_t width = 1; width < order.size(); width *= 2) {
    for (size_t left = 0; left < order.size(); left += 2 * width) {
      const size_t middle = std::min(left + width, order.size()), right = std::min(left + 2 * width, order.size());
      size_t i = left, j = middle, out = left;
      while (i < middle && j < right) merged[out++] = before(order[j], order[i]) ? order[j++] : order[i++];
      while (i < middle) merged[out++] = order[i++];
      while (j < right) merged[out++] = order[j++];
    }
    order.swap(merged);
  }
  std::vector<Json> out;
  out.reserve(rows.size());
  for (size_t index : order) out.push_back(std::move(rows[index]));
  return out;
}

std::string sessionEntry(const std::string& n) {
  return "      dynamic " + n +
         "_with_logs(Function logCallback, Function toolCallback, dynamic params) async {\n"
         "        logger = Logger(logCallback);\n"
         "        _toolExecutor = toolCallback;\n"
         "        final rawResult = " + n + "(params);\n"
         "        final originalResult = rawResult is Future ? await rawResult : rawResult;\n"
         "        if (originalResult is Map<String, dynamic>) {\n"
         "          return originalResult;\n"
         "        } else {\n"
         "          return {'result': originalResult};\n"
         "        }\n"
         "      }\n"
         "      ";
}

std::string dateEntry(const std::string& n) {
  return "      dynamic " + n +
         "_with_logs(Function logCallback, Function toolCallback, dynamic historicalData) async {\n"
         "        logger = Logger(logCallback);\n"
         "        _toolExecutor = toolCallback;\n"
         "        final rawResult = " + n + "(historicalData);\n"
         "        final originalResult = rawResult is Future ? await rawResult : rawResult;\n"
         "        return originalResult;\n"
         "      }\n"
         "      ";
}

}  // namespace

// ---- Time-out.

ScriptTimeoutException::ScriptTimeoutException(std::chrono::milliseconds timeout)
    : EvaluationException("Script execution timed out after " + wholeSeconds(timeout) + " seconds."),
      timeout_(timeout) {}

std::string ScriptTimeoutException::toString() const {
  return "Script execution timed out after " + wholeSeconds(timeout_) + " seconds. Please optimize your script.";
}

// ---- Generated source.

const std::string& ScriptEvaluator::prelude() {
  static const std::string text =
      "class Logger {\n"
      "  Function _logCallback;\n"
      "\n"
      "  Logger(this._logCallback);\n"
      "\n"
      "  void log(dynamic message) {\n"
      "    _logCallback(message?.toString() ?? 'null');\n"
      "  }\n"
      "\n"
      "  void logAll(List<dynamic> messages) {\n"
      "    for (final msg in messages) {\n"
      "      _logCallback(msg?.toString() ?? 'null');\n"
      "    }\n"
      "  }\n"
      "\n"
      "  void logWithLabel(String label, dynamic message) {\n"
      "    _logCallback('$label: ${message?.toString() ?? 'null'}');\n"
      "  }\n"
      "}\n"
      "\n"
      "Logger logger = Logger((message) {});\n"
      "Function _toolExecutor = (toolName, args) {};\n"
      "\n";
  return text;
}

GeneratedScript ScriptEvaluator::createScriptWithLoggerAndFunction(const std::string& source, const std::string& name,
                                                                   bool isDateScript) {
  GeneratedScript generated;
  generated.source = prelude() + generateCustomScriptToolWrappers() + "\n\n" + source + "\n\n" +
                     (isDateScript ? dateEntry(name) : sessionEntry(name)) + "\n";
  generated.entryFunction = name + "_with_logs";
  return generated;
}

// ---- Inputs.

ScriptEvaluator::Enrichment ScriptEvaluator::enrich(const Json& params, const std::vector<std::string>& usedMetrics) {
  if (!params.is_object()) throw std::invalid_argument("Script parameters must be a map, not " + scriptTypeNameOf(params));
  Enrichment out{{}, params};
  for (const auto& key : usedMetrics) {
    if (out.params.contains(key)) continue;
    out.params[key] = 0.0;
    out.addedKeys.push_back(key);
  }
  return out;
}

Json ScriptEvaluator::enrichParameters(const Json& params, const std::vector<std::string>& usedMetrics) {
  return enrich(params, usedMetrics).params;
}

std::vector<Json> ScriptEvaluator::prepareHistoricalData(const std::vector<Json>& rows,
                                                         const std::vector<std::string>& usedMetrics,
                                                         const NullHandlingConfig& config) {
  std::vector<Json> copies;
  copies.reserve(rows.size());
  for (const auto& row : rows) copies.push_back(row.is_object() ? row : Json::object());
  copies = sortedByDate(std::move(copies));
  const Json fill = config.strategy == NullHandlingStrategy::defaultValue ? Json(config.fillValue) : Json();
  for (auto& row : copies)
    for (const auto& key : usedMetrics)
      if (!row.contains(key)) row[key] = fill;
  return copies;
}

// ---- Runs.

ScriptEvaluator::ScriptEvaluator(script::RunLimits limits) : limits_(limits) {}

CustomScriptEvaluateResult ScriptEvaluator::prepareAndExecuteScript(const Json& input, const std::string& name,
                                                                    bool isDateScript, const std::string& source,
                                                                    std::chrono::milliseconds timeLimit) const {
  try {
    ScriptRunRequest request;
    request.source = createScriptWithLoggerAndFunction(source, name, isDateScript).source;
    request.entryFunction = name + "_with_logs";
    request.input = input;
    request.limits = limits_;
    request.limits.timeout = timeLimit;
    request.toolHost = ServiceContainer::instance().tryFind<ScriptToolHost>();  // looked up for every run
    ScriptRunOutcome outcome = runCustomScript(request);
    switch (outcome.status) {
      case ScriptRunOutcome::Status::finished: {
        Json value = std::move(outcome.value);
        if (!isDateScript && !value.is_object()) value = Json{{"result", std::move(value)}};
        return {std::move(value), {}, std::move(outcome.logs)};
      }
      case ScriptRunOutcome::Status::timedOut:
        return {Json::object(),
                {Formatter::formatExecutionError(ScriptTimeoutException(timeLimit).toString(), name)},
                std::move(outcome.logs)};
      case ScriptRunOutcome::Status::failed:
        getLogger().error("Script execution error: " + outcome.error, outcome.error, outcome.stackTrace);
        return {Json::object(), {Formatter::formatExecutionError(outcome.error, name)}, std::move(outcome.logs)};
    }
  } catch (const std::exception& error) {
    getLogger().error(std::string("Script execution error: ") + error.what(), error.what());
    return {Json::object(), {Formatter::formatExecutionError(error.what(), name)}, {}};
  }
  return {Json::object(), {}, {}};
}

CustomScriptEvaluateResult ScriptEvaluator::evaluate(const CustomKestrunScript& script, const std::vector<Json>& items,
                                                     const std::optional<std::vector<Json>>& preCalculatedMetricValues) {
  auto& log = getLogger();
  log.debug("Evaluating script " + script.name + " \n params length: " + std::to_string(items.size()) +
            ",preCalculatedMetricValues length: " +
            (preCalculatedMetricValues ? std::to_string(preCalculatedMetricValues->size()) : std::string("null")));
  CustomScriptEvaluateResult result{Json::array(), {}, {}};
  for (const auto& item : items) {
    Json row = item;
    try {
      row = enrichParameters(item, script.usedMetrics);
      auto run = prepareAndExecuteScript(row, script.name, false, script.script, script.executionTimeout());
      append(result.logs, run.logs);
      if (!run.errors.empty())
        append(result.errors, run.errors);
      else
        row = mergedInto(std::move(row), run.result);
    } catch (const std::exception& error) {
      log.error("Failed to evaluate script \"" + script.name + "\" Error: " + error.what() + ", Stacktrace: ",
                error.what());
      result.errors.push_back(Formatter::formatExecutionError(exceptionText(error.what()), script.name));
    }
    result.result.push_back(std::move(row));
  }
  if (!result.errors.empty())
    log.error("Finished evaluating script \"" + script.name + "\" for " + std::to_string(items.size()) +
              " items with " + std::to_string(result.errors.size()) + " errors.");
  return result;
}

CustomScriptEvaluateResult ScriptEvaluator::evaluateSingle(const CustomKestrunScript& script, const Json& params) {
  auto& log = getLogger();
  log.debug("Evaluating script (simplified signature): " + script.name);
  Json enriched = params;
  try {
    enriched = enrichParameters(params, script.usedMetrics);
    auto run = prepareAndExecuteScript(enriched, script.name, false, script.script, script.executionTimeout());
    if (!run.errors.empty()) return {std::move(enriched), std::move(run.errors), std::move(run.logs)};
    log.debug("Captured " + std::to_string(run.logs.size()) + " logs from single script");
    return {mergedInto(std::move(enriched), run.result), {}, std::move(run.logs)};
  } catch (const std::exception& error) {
    log.error("Failed to evaluate script \"" + script.name + "\" for parameters: " + params.dump() +
                  ". Error: " + error.what() + ", Stacktrace: ",
              error.what());
    return {std::move(enriched), {Formatter::formatExecutionError(exceptionText(error.what()), script.name)}, {}};
  }
}

CustomScriptEvaluateResult ScriptEvaluator::evaluateScriptWithHistoricalData(const CustomKestrunScript& script,
                                                                             const std::vector<Json>& data) {
  if (script.type != CustomScriptType::date)
    return {Json::object(), {"Script type must be date for historical data evaluation"}, {}};
  auto& log = getLogger();
  log.debug("Evaluating date script with historical data: " + script.name + ", data points: " +
            std::to_string(data.size()));
  try {
    const auto rows = prepareHistoricalData(data, script.usedMetrics, {NullHandlingStrategy::defaultValue, 0.0});
    log.debug("eval date script " + script.name + " with historical points: " + std::to_string(rows.size()));
    auto run = prepareAndExecuteScript(Json(rows), script.name, true, script.script, script.executionTimeout());
    if (!run.errors.empty()) return {Json::object(), std::move(run.errors), std::move(run.logs)};
    log.debug("Captured " + std::to_string(run.logs.size()) + " logs from date script");
    CustomScriptEvaluateResult result{Json::object(), {}, std::move(run.logs)};
    if (run.result.is_object()) {
      result.result = std::move(run.result);
    } else if (run.result.is_array()) {
      result.result = Json::array();
      for (auto& item : run.result) {
        if (item.is_object()) {
          result.result.push_back(std::move(item));  // keys are texts already (the output conversion)
        } else {
          result.errors.push_back(Formatter::formatExecutionError(
              exceptionText("Date script returned a list with an item of type " + scriptTypeNameOf(item) +
                            ", but each item must be a Map."),
              script.name));
        }
      }
    } else {
      const std::string message = "Date script \"" + script.name +
                                  "\" was expected to return a Map or List<Map>, but returned " +
                                  scriptTypeNameOf(run.result) + ".";
      log.error(message);
      result.errors.push_back(Formatter::formatDateScriptError(exceptionText(message), script.name));
    }
    return result;
  } catch (const std::exception& error) {
    log.error("Failed to evaluate date script \"" + script.name + "\" for data length: " +
                  std::to_string(data.size()) + " Error: " + error.what() +
                  ", Stacktrace: , \n Make sure you return a Map or List<Map> from the script",
              error.what());
    return {Json::object(), {Formatter::formatDateScriptError(exceptionText(error.what()), script.name)}, {}};
  }
}

void registerScriptEvaluator(ServiceContainer& c) {
  c.put<CustomScriptEvaluator>(std::make_shared<ScriptEvaluator>());
}

}  // namespace kestrun
