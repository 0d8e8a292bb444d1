#include "core/features/explorer/session_scripts_pass.h"

#include <nlohmann/json.hpp>

#include "core/logging/kestrun_logger.h"

namespace kestrun {

namespace {

std::string idText(const Json& map) {
  auto it = map.find("id");
  if (it == map.end()) return "null";
  return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string listText(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
  return out + "]";
}

}  // namespace

std::vector<Json> applySessionScripts(const std::vector<TrainingSessionWorkbenchData>& records,
                                      const std::vector<CustomKestrunScript>& scripts, CustomScriptEvaluator* evaluator) {
  std::vector<Json> out;
  out.reserve(records.size());
  for (const auto& record : records) {
    Json current = record.toMapDomainPrefixed();
    if (evaluator) {
      for (const auto& script : scripts) {
        const std::string prefix = "Error evaluating script " + script.name + " for session " + idText(current) + ": ";
        try {
          const auto result = evaluator->evaluate(script, {current}, std::nullopt);
          if (result.result.is_array() && !result.result.empty() && result.result.front().is_object())
            current = result.result.front();
          else if (!result.errors.empty())
            getLogger().error(prefix + listText(result.errors));
        } catch (const std::exception& e) {
          getLogger().error(prefix + e.what());
        }
      }
    }
    out.push_back(std::move(current));
  }
  return out;
}

}  // namespace kestrun
