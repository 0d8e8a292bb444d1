#pragma once
// What the session reads need from custom scripting: the stored scripts and the evaluation of one script
// on a session's flat map. The scripting subsystem registers both; reads take them as arguments.
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/kernel/date_time.h"
#include "core/kernel/json.h"
#include "core/metric_catalogue/kestrun_querable_metric.h"

namespace kestrun {

enum class CustomScriptType { session, date };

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
};

class AbstractCustomScriptRepository {
 public:
  virtual ~AbstractCustomScriptRepository() = default;
  // Every stored script, in stored order.
  virtual std::vector<CustomKestrunScript> getScripts() = 0;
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
