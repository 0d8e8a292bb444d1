#include "core/features/agent/tools/get_training_session_tool.h"

#include <nlohmann/json.hpp>

#include "core/data/database/kestrun_database.h"
#include "core/features/agent/utils/sample_payload.h"
#include "core/features/training/sessions/custom_scripts.h"
#include "core/kernel/error_text.h"
#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun::agent {

Json getTrainingSessionToolWith(const TrainingSessionAsMap& sessionAsMap, const Json& arguments) {
  auto& log = getLogger();
  try {
    log.debug("Executing get training session by ID tool with args: " + arguments.dump());
    std::string id;
    if (arguments.is_object()) {
      if (const auto it = arguments.find("sessionId"); it != arguments.end() && !it->is_null()) {
        if (!it->is_string()) throw TypeError(std::string("\"sessionId\" must be a text, got ") + it->type_name());
        id = it->get<std::string>();
      }
    }
    if (id.empty()) {
      return Json{{"success", false},
                  {"error", "Missing or empty sessionId parameter"},
                  {"message", "Session ID is required to fetch training session data"}};
    }
    log.debug("Fetching training session with ID: " + id);
    std::optional<Json> session = sessionAsMap(id);
    if (!session) {
      log.info("Training session with ID " + id + " not found");
      return Json{{"success", false},
                  {"error", "Training session not found"},
                  {"message", "No training session found with the specified ID"}};
    }
    removeSamplePayloadFields(*session);
    log.debug("Successfully retrieved training session with ID: " + id + " (samples excluded)");
    return Json{{"success", true},
                {"data", std::move(*session)},
                {"message", "Training session retrieved successfully (summary data only, no time-series samples)"}};
  } catch (...) {
    const std::string text = errorTextForm(std::current_exception());
    log.error("Error in get training session by ID tool", text);
    return Json{{"success", false},
                {"error", text},
                {"message", "Failed to retrieve training session due to an internal error"}};
  }
}

Json getTrainingSessionTool(const Json& arguments) {
  return getTrainingSessionToolWith(
      [](const std::string& id) {
        auto& c = ServiceContainer::instance();
        auto lookup = getTrainingSessionByIdAsMap(*c.find<KestrunDatabase>(), c.find<AbstractCustomScriptRepository>(),
                                                  c.find<CustomScriptEvaluator>());
        return lookup(id);
      },
      arguments);
}

}  // namespace kestrun::agent
