#pragma once
// The user's session scripts over the workbench: each session's domain-prefixed map goes through every
// script in order, each script seeing what the ones before it added. A script that fails or times out adds
// nothing and the next one still runs. Runs on any thread.
#include <vector>

#include "core/features/explorer/training_session_workbench_data.h"
#include "core/features/training/sessions/custom_scripts.h"

namespace kestrun {

// One map per record, in record order; without an evaluator the plain domain-prefixed maps.
std::vector<Json> applySessionScripts(const std::vector<TrainingSessionWorkbenchData>& records,
                                      const std::vector<CustomKestrunScript>& scripts, CustomScriptEvaluator* evaluator);

}  // namespace kestrun
