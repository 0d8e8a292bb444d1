#pragma once
// What the session reads need from custom scripting: the stored scripts and the evaluation of one script
// on a session's flat map. The scripting subsystem registers both; reads take them as arguments.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/kernel/json.h"

namespace kestrun {

enum class CustomScriptType { session, date };

struct CustomKestrunScript {
  std::string id{};
  std::string name{};
  CustomScriptType type = CustomScriptType::session;
  std::string script{};
  std::vector<std::string> usedMetrics{};
  int timeLimitMilliseconds = 0;
};

class AbstractCustomScriptRepository {
 public:
  virtual ~AbstractCustomScriptRepository() = default;
  // Every stored script, in stored order.
  virtual std::vector<CustomKestrunScript> getScripts() = 0;
};

// The script's own return value and the texts of what went wrong.
struct CustomScriptEvaluateResult {
  Json result;
  std::vector<std::string> errors;
};

class CustomScriptEvaluator {
 public:
  virtual ~CustomScriptEvaluator() = default;
  // Runs the script under its time limit on the flat map enriched with its used metrics.
  virtual CustomScriptEvaluateResult evaluateSingle(const CustomKestrunScript& script, const Json& flatMap) = 0;
};

}  // namespace kestrun
