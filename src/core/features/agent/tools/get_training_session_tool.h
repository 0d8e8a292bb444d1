#pragma once
// The assistant's "get_training_session" tool: one recorded session by id as its domain-prefixed flat map,
// the user's session scripts applied and every "_samples" series removed. Answers a result envelope and
// never throws.
#include "core/features/training/sessions/training_session_queries.h"
#include "core/kernel/json.h"

namespace kestrun::agent {

// Argument "sessionId" (text).
Json getTrainingSessionToolWith(const TrainingSessionAsMap& sessionAsMap, const Json& arguments);
// Over the registered store, custom script repository and script evaluator.
Json getTrainingSessionTool(const Json& arguments);

}  // namespace kestrun::agent
