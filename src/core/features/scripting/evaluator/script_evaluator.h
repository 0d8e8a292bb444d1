#pragma once
// Runs stored custom scripts: wraps the user's text in the generated source (logger prelude, data-tool
// wrappers, entry function), converts the session map or the day rows in, runs the script under its time
// limit on a run thread and converts the result back, with every failure as a user text.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/common/enum_names.h"
#include "core/features/custom_metrics/custom_metric_evaluator.h"
#include "core/features/scripting/runtime/runtime.h"
#include "core/features/scripting/evaluator/script_evaluator_registration.h"
#include "core/features/training/sessions/custom_scripts.h"

namespace kestrun {

class ScriptTimeoutException : public EvaluationException {
 public:
  explicit ScriptTimeoutException(std::chrono::milliseconds timeout);
  std::chrono::milliseconds timeout() const { return timeout_; }
  // "Script execution timed out after <s> seconds. Please optimize your script."
  std::string toString() const;

 private:
  std::chrono::milliseconds timeout_;
};

// How used metrics missing from a day row are filled in.
enum class NullHandlingStrategy { defaultValue, nullResult };
KESTRUN_ENUM_NAMES(NullHandlingStrategy, "defaultValue", "nullResult");

struct NullHandlingConfig {
  NullHandlingStrategy strategy = NullHandlingStrategy::defaultValue;
  double fillValue = 0.0;  // for defaultValue
};

// The lines a script logs.
struct ScriptLogger {
  std::vector<std::string> captured;
  void clear() { captured.clear(); }
};

// The file a run compiles around the user's script, and the function it calls.
struct GeneratedScript {
  std::string source;
  ScriptLogger logger;
  std::string entryFunction;  // "<name>_with_logs"
};

class ScriptEvaluator final : public CustomScriptEvaluator {
 public:
  // `limits` gives the runs' heap, step and size budgets; each run's deadline is its script's time limit.
  explicit ScriptEvaluator(script::RunLimits limits = {});

  CustomScriptEvaluateResult evaluateSingle(const CustomKestrunScript& script, const Json& params) override;
  CustomScriptEvaluateResult evaluate(const CustomKestrunScript& script, const std::vector<Json>& items,
                                      const std::optional<std::vector<Json>>& preCalculatedMetricValues) override;
  CustomScriptEvaluateResult evaluateScriptWithHistoricalData(const CustomKestrunScript& script,
                                                              const std::vector<Json>& data) override;

  // The logger prelude every generated source starts with (494 characters).
  static const std::string& prelude();
  static GeneratedScript createScriptWithLoggerAndFunction(const std::string& source, const std::string& name,
                                                           bool isDateScript);

  struct Enrichment {
    std::vector<std::string> addedKeys;  // used metrics that were missing, in order
    Json params;                         // a copy with each of them set to 0.0
  };
  // `params` must be a map; a used metric present with null stays null.
  static Enrichment enrich(const Json& params, const std::vector<std::string>& usedMetrics);
  static Json enrichParameters(const Json& params, const std::vector<std::string>& usedMetrics);
  // Copies of the rows sorted by their date (rows without one compare equal to every row), each missing
  // used metric filled in by the config.
  static std::vector<Json> prepareHistoricalData(const std::vector<Json>& rows,
                                                 const std::vector<std::string>& usedMetrics,
                                                 const NullHandlingConfig& config);

 private:
  // The run shared by the three entry points; never throws.
  CustomScriptEvaluateResult prepareAndExecuteScript(const Json& input, const std::string& name, bool isDateScript,
                                                     const std::string& source,
                                                     std::chrono::milliseconds timeLimit) const;

  script::RunLimits limits_;
};

}  // namespace kestrun
