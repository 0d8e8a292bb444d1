#include "core/features/explorer/session_scripts_pass.h"

#include <nlohmann/json.hpp>

#include "core/kernel/task_pool.h"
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
  // The maps are large (every sample of six series): they are built side by side on the shared pool; the
  // scripts then run one after another.
  std::vector<Json> out(records.size());
  std::vector<std::exception_ptr> errors(records.size());
  std::vector<std::function<void()>> builds;
  for (size_t i = 0; i < records.size(); ++i)
    builds.push_back([&out, &records, &errors, i] {
      try {
        out[i] = records[i].toMapDomainPrefixed();
      } catch (...) {
        errors[i] = std::current_exception();
      }
    });
  runConcurrently(&globalTaskPool(), std::move(builds));
  for (const auto& e : errors)
    if (e) std::rethrow_exception(e);
  for (auto& current : out) {
    if (evaluator) {
      for (const auto& script : scripts) {
        const std::string prefix = "Error evaluating script " + script.name + " for session " + idText(current) + ": ";
        try {
          const auto result = evaluator->evaluate(script, {current}, std::nullopt);
          // A failed run still hands its row back, so its errors are reported on their own.
          if (!result.errors.empty()) getLogger().error(prefix + listText(result.errors));
          if (result.result.is_array() && !result.result.empty() && result.result.front().is_object())
            current = result.result.front();
        } catch (const std::exception& e) {
          getLogger().error(prefix + e.what());
        }
      }
    }
  }
  return out;
}

}  // namespace kestrun
