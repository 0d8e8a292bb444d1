#pragma once
// What the session reads need from custom scripting: the stored scripts and the evaluation of one script
// on a session's flat map. The scripting subsystem registers both; reads take them as arguments.
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/common/enum_names.h"
#include "core/kernel/date_time.h"
#include "core/kernel/errors.h"
#include "core/kernel/json.h"
#include "core/metric_catalogue/kestrun_querable_metric.h"

namespace kestrun {

// A session script runs once per training session map, a date script once over a list of day rows.
// Stored by its bare name ("session"); its text form is "ScriptType.session".
enum class ScriptType { session, date };
KESTRUN_ENUM_NAMES(ScriptType, "session", "date");
using CustomScriptType = ScriptType;

class CustomScriptsStream;

struct CustomKestrunScript {
  std::string id{};
  std::string name{};
  CustomScriptType type = CustomScriptType::session;
  std::string script{};
  std::vector<std::string> usedMetrics{};
  int timeLimitMilliseconds = 5000;  // the run's time limit
  std::vector<KestrunQuerableMetric> resultQuerableVariables{};  // the values the script outputs
  std::optional<std::string> fileVersion{};
  std::optional<DateTime> updatedAt{};
  std::optional<DateTime> createdAt{};

  std::chrono::milliseconds executionTimeout() const { return std::chrono::milliseconds(timeLimitMilliseconds); }

  // The record as a caller builds it: an empty name throws ArgumentError "Script name cannot be empty"
  // (a name of blanks is the store's to refuse).
  static CustomKestrunScript create(std::string id, std::string name,
                                    std::vector<KestrunQuerableMetric> resultQuerableVariables, std::string script,
                                    ScriptType scriptType, std::vector<std::string> usedMetrics,
                                    std::chrono::seconds executionTimeout = std::chrono::seconds(5));
  // The stored form: "id", "name", "script", "scriptType", "usedMetrics", "resultQuerableVariables",
  // "executionTimeoutSeconds", then the version fields that are set.
  Json toMap() const;
  // Absent texts and lists read as empty, an unknown type as session, an absent time limit as 5 s. A missing
  // or empty name throws ArgumentError "Script name cannot be null or empty"; a value of the wrong JSON
  // type (a fractional time limit included) throws TypeError.
  static CustomKestrunScript fromMap(const Json& map);
};

// "Script name cannot be empty" and its kin: the argument's name and the refused value travel along.
struct ScriptArgumentError : ArgumentError {
  ScriptArgumentError(std::string argumentName, const std::string& message, std::string invalidValue)
      : ArgumentError(message), name(std::move(argumentName)), invalidValue(std::move(invalidValue)) {}
  std::string name;
  std::string invalidValue;
};

class AbstractCustomScriptRepository {
 public:
  virtual ~AbstractCustomScriptRepository() = default;
  // Every stored script, in stored order.
  virtual std::vector<CustomKestrunScript> getScripts() = 0;

  // The writing side. Stores that only read (test fakes, fixed lists) keep these defaults.
  // The complete list after each save or delete through this object; null when the store never changes.
  virtual CustomScriptsStream* scriptsStream() { return nullptr; }
  // Creates the script of that name or replaces it in place.
  virtual void saveScript(const std::string& /*name*/, const std::string& /*script*/, ScriptType /*scriptType*/,
                          const std::vector<std::string>& /*usedMetrics*/,
                          const std::vector<KestrunQuerableMetric>& /*resultQuerableVariables*/) {
    throw StateError("This script store cannot be written");
  }
  virtual void deleteScript(const std::string& /*id*/) { throw StateError("This script store cannot be written"); }
};

// The script's own return value, the texts of what went wrong and the lines the script logged.
struct CustomScriptEvaluateResult {
  Json result;
  std::vector<std::string> errors;
  std::vector<std::string> logs{};
};

// Runs custom scripts; no entry point throws: failures come back as error texts.
class CustomScriptEvaluator {
 public:
  virtual ~CustomScriptEvaluator() = default;
  // Runs the script under its time limit on the flat map enriched with its used metrics.
  virtual CustomScriptEvaluateResult evaluateSingle(const CustomKestrunScript& script, const Json& flatMap) = 0;
  // Runs a session script once per item, one after another; the result holds one map per item, in order.
  // The precalculated values are only counted in the log.
  virtual CustomScriptEvaluateResult evaluate(const CustomKestrunScript& script, const std::vector<Json>& items,
                                              const std::optional<std::vector<Json>>& preCalculatedMetricValues) = 0;
  // Runs a date script once over the day rows, sorted by date; the result is a map or a list of maps.
  virtual CustomScriptEvaluateResult evaluateScriptWithHistoricalData(const CustomKestrunScript& script,
                                                                      const std::vector<Json>& data) = 0;
};

}  // namespace kestrun
